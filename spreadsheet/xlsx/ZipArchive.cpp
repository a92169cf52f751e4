#include "spreadsheet/xlsx/ZipArchive.h"

#include "spreadsheet/xlsx/ChunkQueue.h"

#include <thread>
#include <zip.h>

namespace spreadsheet::xlsx {

namespace {

constexpr qsizetype kChunk = 256 << 10;
// Entries smaller than this are inflated on the calling thread; a thread costs more than it saves.
constexpr qint64 kThreadedSize = 4 << 20;

struct FileCloser
{
    void operator()(zip_file_t *f) const { zip_fclose(f); }
};
using FilePtr = std::unique_ptr<zip_file_t, FileCloser>;

} // namespace

ZipArchive::~ZipArchive()
{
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
        zip_source_free(source);
        zip_error_fini(&error);
        // It starts like a zip, so a zip it was meant to be: cut short or broken.
        return Status(ErrorCode::DamagedFile, why);
    }
    zip_error_fini(&error);

    const zip_int64_t n = zip_get_num_entries(m_zip, 0);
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
        m_sizes.push_back((st.valid & ZIP_STAT_SIZE) ? qint64(st.size) : -1);
        m_exact.insert(name, int(i));
        m_folded.insert(name.toCaseFolded(), int(i));
    }
    return {};
}

int ZipArchive::find(const QString &name) const
{
    if (const auto it = m_exact.constFind(name); it != m_exact.cend())
        return it.value();
    return m_folded.value(name.toCaseFolded(), -1);
}

Status ZipArchive::damaged(int index, const char *what) const
{
    return Status(ErrorCode::DamagedFile,
                  m_names.value(index) + QLatin1String(": ") + QLatin1String(what));
}

Result<QByteArray> ZipArchive::read(int index) const
{
    QByteArray out;
    if (m_sizes[index] > 0)
        out.reserve(qsizetype(std::min(m_sizes[index], kMaxPartSize)));
    Status s = stream(index, [&](const char *data, qsizetype size) {
        out.append(data, size);
        return Status();
    });
    if (!s)
        return s.error();
    return out;
}

Status ZipArchive::stream(int index,
                          const std::function<Status(const char *, qsizetype)> &sink) const
{
    const qint64 declared = m_sizes[index];
    if (declared < 0 || declared > kMaxPartSize)
        return damaged(index, "size");
    FilePtr file(zip_fopen_index(m_zip, zip_uint64_t(index), 0));
    if (!file)
        return damaged(index, zip_strerror(m_zip));

    // Reads the next piece; libzip checks the CRC when the end is reached.
    qint64 total = 0;
    auto readInto = [&](QByteArray &buffer) -> Status {
        buffer.resize(kChunk);
        const zip_int64_t n = zip_fread(file.get(), buffer.data(), zip_uint64_t(kChunk));
        if (n < 0)
            return damaged(index, zip_file_strerror(file.get()));
        buffer.resize(qsizetype(n));
        total += n;
        if (total > declared)
            return damaged(index, "longer than declared");
        return {};
    };

    if (declared < kThreadedSize) {
        QByteArray buffer;
        for (;;) {
            if (Status s = readInto(buffer); !s)
                return s;
            if (buffer.isEmpty())
                break;
            if (Status s = sink(buffer.constData(), buffer.size()); !s)
                return s;
        }
        return total == declared ? Status() : damaged(index, "shorter than declared");
    }

    ChunkQueue queue(4);
    std::thread inflater([&] {
        Status status;
        while (QByteArray *buffer = queue.acquire()) {
            status = readInto(*buffer);
            if (!status || buffer->isEmpty()) {
                queue.release(buffer);
                break;
            }
            queue.push(buffer);
        }
        if (status && total != declared)
            status = damaged(index, "shorter than declared");
        queue.finish(status);
    });
    Status result;
    while (QByteArray *chunk = queue.pop()) {
        result = sink(chunk->constData(), chunk->size());
        queue.release(chunk);
        if (!result) {
            queue.abort();
            break;
        }
    }
    inflater.join();
    if (!result)
        return result;
    return queue.status();
}

} // namespace spreadsheet::xlsx
