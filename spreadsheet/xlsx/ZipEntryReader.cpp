#include "spreadsheet/xlsx/ZipEntryReader.h"

#include "spreadsheet/xlsx/ChunkPipeline.h"
#include "spreadsheet/xlsx/ZipArchive.h"

#include <algorithm>
#include <cstring>
#include <zip.h>

namespace spreadsheet::xlsx {

namespace {

constexpr qsizetype kChunk = 256 << 10;
// Entries smaller than this are inflated on the reading thread; a thread costs more than it saves.
constexpr qint64 kThreadedSize = 4 << 20;

} // namespace

ZipEntryReader::ZipEntryReader(const ZipArchive &archive, int index)
    : m_archive(archive), m_index(index), m_declared(archive.size(index))
{
    if (m_declared < 0 || m_declared > ZipArchive::kMaxPartSize) {
        m_status = Status(ErrorCode::DamagedFile, archive.name(index) + QLatin1String(": size"));
        return;
    }
    m_file = zip_fopen_index(archive.m_zip, zip_uint64_t(index), 0);
    if (!m_file) {
        m_status =
            Status(ErrorCode::DamagedFile, archive.name(index) + QLatin1String(": ") +
                                               QString::fromUtf8(zip_strerror(archive.m_zip)));
        return;
    }
    if (m_declared < kThreadedSize)
        return;
    m_inflater = ChunkPipeline::producing(
        [this](QByteArray &chunk, Status &status) {
            chunk.resize(kChunk);
            const qsizetype n = inflate(chunk.data(), kChunk, status);
            chunk.resize(std::max<qsizetype>(n, 0));
            return n > 0;
        },
        ErrorCode::DamagedFile, archive.name(index));
}

ZipEntryReader::~ZipEntryReader()
{
    m_inflater.reset(); // before the file it reads goes
    if (m_file)
        zip_fclose(m_file);
}

qsizetype ZipEntryReader::inflate(char *buffer, qsizetype capacity, Status &status)
{
    const zip_int64_t n = zip_fread(m_file, buffer, zip_uint64_t(capacity));
    const QString &name = m_archive.name(m_index);
    if (n < 0) {
        status = Status(ErrorCode::DamagedFile,
                        name + QLatin1String(": ") + QString::fromUtf8(zip_file_strerror(m_file)));
        return -1;
    }
    m_total += n;
    if (m_total > m_declared) {
        status = Status(ErrorCode::DamagedFile, name + QLatin1String(": longer than declared"));
        return -1;
    }
    if (n == 0 && m_total != m_declared) {
        status = Status(ErrorCode::DamagedFile, name + QLatin1String(": shorter than declared"));
        return -1;
    }
    return qsizetype(n);
}

qsizetype ZipEntryReader::read(char *buffer, qsizetype capacity)
{
    if (!m_status)
        return -1;
    if (m_done || capacity <= 0)
        return 0;
    if (!m_inflater) {
        const qsizetype n = inflate(buffer, capacity, m_status);
        m_done = n == 0;
        return n;
    }
    while (!m_chunk || m_position >= m_chunk->size()) {
        if (m_chunk)
            m_inflater->release(m_chunk);
        m_chunk = m_inflater->pop();
        m_position = 0;
        if (!m_chunk) {
            m_done = true;
            m_status = m_inflater->status();
            return m_status ? 0 : -1;
        }
    }
    const qsizetype n = std::min(capacity, m_chunk->size() - m_position);
    std::memcpy(buffer, m_chunk->constData() + m_position, size_t(n));
    m_position += n;
    return n;
}

} // namespace spreadsheet::xlsx
