#pragma once

#include "spreadsheet/base/Error.h"

#include <QByteArray>
#include <memory>

struct zip_file;

namespace spreadsheet::xlsx {

class ChunkPipeline;
class ZipArchive;

// The inflated bytes of one zip entry, read on demand. For a big entry a second thread inflates
// ahead, so that inflating overlaps the reader's work. A deflated entry is inflated by ISA-L
// where the build has it (a third of zlib's time), which checks the CRC at the end as libzip
// does for the others; the declared size is enforced, so that a part cannot inflate past what
// it claims.
class ZipEntryReader
{
public:
    ZipEntryReader(const ZipArchive &archive, int index);
    ~ZipEntryReader();
    ZipEntryReader(const ZipEntryReader &) = delete;
    ZipEntryReader &operator=(const ZipEntryReader &) = delete;

    // Up to `capacity` bytes into buffer: their count, 0 at the end, -1 on failure (status()).
    qsizetype read(char *buffer, qsizetype capacity);
    const Status &status() const { return m_status; }

private:
    qsizetype inflate(char *buffer, qsizetype capacity, Status &status);
    struct Raw; // ISA-L's state, reading the entry's deflated bytes
    qsizetype inflateRaw(char *buffer, qsizetype capacity, Status &status);

    const ZipArchive &m_archive;
    int m_index;
    qint64 m_declared = 0;
    qint64 m_total = 0; // bytes inflated so far
    zip_file *m_file = nullptr;
    std::unique_ptr<Raw> m_raw;
    Status m_status;
    std::unique_ptr<ChunkPipeline> m_inflater;
    QByteArray *m_chunk = nullptr; // being handed out
    qsizetype m_position = 0;
    bool m_done = false;
};

} // namespace spreadsheet::xlsx
