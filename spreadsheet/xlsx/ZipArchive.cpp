/*
 * Opens a zip held in memory with libzip and indexes its entries so that parts can be found by
 * name and read whole. open keeps the bytes in m_bytes because the libzip source reads that buffer
 * for as long as m_zip lives. It records each entry's name and declared size, the sizes being what
 * ZipEntryReader checks its output against when read streams an entry through it.
 */
#include "spreadsheet/xlsx/ZipArchive.h"

#include "spreadsheet/xlsx/ZipEntryReader.h"

#include <zip.h>

namespace spreadsheet::xlsx {

ZipArchive::~ZipArchive()
{
    // The archive is read-only, so it is discarded rather than written.
    if (m_zip)
        zip_discard(m_zip);
}

Status ZipArchive::open(const QByteArray &bytes)
{
    // A zip starts with a local file header, or (an empty one) with the end record.
    if (!bytes.startsWith("PK\x03\x04") && !bytes.startsWith("PK\x05\x06"))
        return Status(ErrorCode::NotAWorkbook, QStringLiteral("not a zip package"));
    m_bytes = bytes;
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t *source =
        zip_source_buffer_create(m_bytes.constData(), zip_uint64_t(m_bytes.size()), 0, &error);
    if (!source) {
        zip_error_fini(&error);
        return Status(ErrorCode::DamagedFile, QStringLiteral("zip source"));
    }
    m_zip = zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error);
    if (!m_zip) {
        const QString why = QString::fromUtf8(zip_error_strerror(&error));
        // On failure the source still belongs to this code; once opened it belongs to m_zip.
        zip_source_free(source);
        zip_error_fini(&error);
        // It starts like a zip, so a zip it was meant to be: cut short or broken.
        return Status(ErrorCode::DamagedFile, why);
    }
    zip_error_fini(&error);

    const zip_int64_t n = zip_get_num_entries(m_zip, 0);
    // The cap bounds what is reserved before any entry is looked at.
    if (n < 0 || n > 1000000)
        return Status(ErrorCode::DamagedFile, QStringLiteral("entry count"));
    m_names.reserve(qsizetype(n));
    m_sizes.reserve(size_t(n));
    for (zip_int64_t i = 0; i < n; ++i) {
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(m_zip, zip_uint64_t(i), ZIP_FL_ENC_GUESS, &st) != 0 ||
            !(st.valid & ZIP_STAT_NAME))
            return Status(ErrorCode::DamagedFile, QStringLiteral("entry %1").arg(i));
        const QString name = QString::fromUtf8(st.name);
        m_names.push_back(name);
        // -1 when libzip knows no size; ZipEntryReader refuses such an entry as damaged.
        m_sizes.push_back((st.valid & ZIP_STAT_SIZE) ? qint64(st.size) : -1);
        m_exact.insert(name, int(i));
        // A repeated name overwrites the earlier index in both hashes, so the last entry of a name
        // wins.
        m_folded.insert(name.toCaseFolded(), int(i));
    }
    return {};
}

int ZipArchive::find(const QString &name) const
{
    if (const auto it = m_exact.constFind(name); it != m_exact.cend())
        return it.value();
    // For instance "xl/Workbook.xml" finds "xl/workbook.xml" through the case-folded key.
    return m_folded.value(name.toCaseFolded(), -1);
}

Result<QByteArray> ZipArchive::read(int index) const
{
    ZipEntryReader reader(*this, index);
    QByteArray out;
    if (reader.status() && m_sizes[index] > 0)
        out.resize(qsizetype(m_sizes[index]) + 1); // the last read finds the end without a copy
    qsizetype used = 0;
    for (;;) {
        if (used == out.size())
            out.resize(used + 4096);
        const qsizetype n = reader.read(out.data() + used, out.size() - used);
        if (n < 0)
            return reader.status().error();
        if (n == 0)
            break;
        used += n;
    }
    out.resize(used);
    return out;
}

} // namespace spreadsheet::xlsx
