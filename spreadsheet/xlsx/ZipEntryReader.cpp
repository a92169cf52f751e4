/*
 * Streams the inflated bytes of one entry of a ZipArchive, checking them against the size its
 * directory declares. The constructor chooses the route: with ISA-L built in and a deflated,
 * unencrypted entry it opens the stored bytes and inflates them in inflateRaw, otherwise libzip
 * inflates through zip_fread in inflate. Entries declared at 4 MiB or more get a ChunkPipeline
 * whose producer runs inflate on another thread in 256 KiB chunks, which read hands out; smaller
 * entries are inflated directly in read. The first failure is kept in m_status and every later
 * read returns -1.
 */
#include "spreadsheet/xlsx/ZipEntryReader.h"

#include "spreadsheet/xlsx/ChunkPipeline.h"
#include "spreadsheet/xlsx/ZipArchive.h"

#include <algorithm>
#include <cstring>
#include <vector>
#include <zip.h>

#ifdef MAKHZAN_ISAL
#include <isa-l/igzip_lib.h>
#endif

namespace spreadsheet::xlsx {

namespace {

// Both the size of a pipeline chunk and of the deflated input buffer.
constexpr qsizetype kChunk = 256 << 10;
// Entries smaller than this are inflated on the reading thread; a thread costs more than it saves.
constexpr qint64 kThreadedSize = 4 << 20;

} // namespace

#ifdef MAKHZAN_ISAL
struct ZipEntryReader::Raw
{
    inflate_state state;
    std::vector<unsigned char> input; // deflated bytes read and not yet inflated
    quint32 crc = 0;                  // the one the directory gives
    bool inputDone = false;
    bool finished = false;
};
#else
struct ZipEntryReader::Raw
{
};
#endif

ZipEntryReader::ZipEntryReader(const ZipArchive &archive, int index)
    : m_archive(archive), m_index(index), m_declared(archive.size(index))
{
    // Checked before anything is opened: an unknown size (-1) or one past kMaxPartSize is refused.
    if (m_declared < 0 || m_declared > ZipArchive::kMaxPartSize) {
        m_status = Status(ErrorCode::DamagedFile, archive.name(index) + QLatin1String(": size"));
        return;
    }
#ifdef MAKHZAN_ISAL
    zip_stat_t st;
    zip_stat_init(&st);
    constexpr zip_uint64_t kNeeded = ZIP_STAT_COMP_METHOD | ZIP_STAT_CRC;
    if (zip_stat_index(archive.m_zip, zip_uint64_t(index), 0, &st) == 0 &&
        (st.valid & kNeeded) == kNeeded && st.comp_method == ZIP_CM_DEFLATE &&
        (!(st.valid & ZIP_STAT_ENCRYPTION_METHOD) || st.encryption_method == ZIP_EM_NONE)) {
        // ZIP_FL_COMPRESSED yields the stored deflate bytes, so libzip checks no CRC here;
        // inflateRaw compares it with st.crc itself.
        m_file = zip_fopen_index(archive.m_zip, zip_uint64_t(index), ZIP_FL_COMPRESSED);
        if (m_file) {
            m_raw = std::make_unique<Raw>();
            isal_inflate_init(&m_raw->state);
            m_raw->state.crc_flag = ISAL_GZIP_NO_HDR; // the CRC of the output, as zip keeps it
            m_raw->crc = st.crc;
            m_raw->input.resize(size_t(kChunk));
        }
    }
    // Also the fallback when stat or the raw open failed.
    if (!m_file)
#endif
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
    // The pipeline's producer reads m_file and m_raw, so it goes first.
    m_inflater.reset(); // before the file it reads goes
    if (m_file)
        zip_fclose(m_file);
}

qsizetype ZipEntryReader::inflate(char *buffer, qsizetype capacity, Status &status)
{
    if (m_raw)
        return inflateRaw(buffer, capacity, status);
    const zip_int64_t n = zip_fread(m_file, buffer, zip_uint64_t(capacity));
    const QString &name = m_archive.name(m_index);
    if (n < 0) {
        status = Status(ErrorCode::DamagedFile,
                        name + QLatin1String(": ") + QString::fromUtf8(zip_file_strerror(m_file)));
        return -1;
    }
    m_total += n;
    // The bytes are already in the buffer when the total is checked: declared 100, reads of 64 and
    // 64 give 128 and the second read fails.
    if (m_total > m_declared) {
        status = Status(ErrorCode::DamagedFile, name + QLatin1String(": longer than declared"));
        return -1;
    }
    // A zero read is a proper end only when exactly the declared count arrived.
    if (n == 0 && m_total != m_declared) {
        status = Status(ErrorCode::DamagedFile, name + QLatin1String(": shorter than declared"));
        return -1;
    }
    return qsizetype(n);
}

#ifdef MAKHZAN_ISAL
qsizetype ZipEntryReader::inflateRaw(char *buffer, qsizetype capacity, Status &status)
{
    Raw &r = *m_raw;
    const QString &name = m_archive.name(m_index);
    const auto failed = [&](const char *why) {
        status = Status(ErrorCode::DamagedFile, name + QLatin1String(": ") + QLatin1String(why));
        return qsizetype(-1);
    };
    r.state.next_out = reinterpret_cast<unsigned char *>(buffer);
    // avail_out is 32-bit, so one call fills at most 1 GiB.
    r.state.avail_out = quint32(std::min<qsizetype>(capacity, qsizetype(1) << 30));
    const quint32 room = r.state.avail_out;
    // isal_inflate may consume input without producing output, so the loop goes on until some
    // bytes come out or the stream ends.
    while (r.state.avail_out == room && !r.finished) {
        if (r.state.avail_in == 0 && !r.inputDone) {
            const zip_int64_t n = zip_fread(m_file, r.input.data(), r.input.size());
            if (n < 0)
                return failed(zip_file_strerror(m_file));
            // A zero read marks the end of the deflated input.
            r.inputDone = n == 0;
            r.state.next_in = r.input.data();
            r.state.avail_in = quint32(n);
        }
        if (isal_inflate(&r.state) != ISAL_DECOMP_OK)
            return failed("damaged deflate data");
        r.finished = r.state.block_state == ISAL_BLOCK_FINISH;
        // All input used, no final block reached and nothing produced: the stream stops early.
        if (!r.finished && r.inputDone && r.state.avail_in == 0 && r.state.avail_out == room)
            return failed("deflate data cut short");
    }
    const qsizetype n = room - r.state.avail_out;
    m_total += n;
    if (m_total > m_declared)
        return failed("longer than declared");
    // n is 0 only after the final block and once its output has all been returned, so size and CRC
    // are checked exactly once, at the end.
    if (n == 0) {
        if (m_total != m_declared)
            return failed("shorter than declared");
        if (r.state.crc != r.crc)
            return failed("CRC error");
    }
    return n;
}
#else
qsizetype ZipEntryReader::inflateRaw(char *, qsizetype, Status &)
{
    return -1; // never made without ISA-L
}
#endif

qsizetype ZipEntryReader::read(char *buffer, qsizetype capacity)
{
    // Failure sticks: nothing is retried after it.
    if (!m_status)
        return -1;
    if (m_done || capacity <= 0)
        return 0;
    if (!m_inflater) {
        const qsizetype n = inflate(buffer, capacity, m_status);
        m_done = n == 0;
        return n;
    }
    // Skips to the next non-empty chunk, giving the spent one back to the pipeline; a null pop
    // ends the stream, and the pipeline's status decides between 0 and -1.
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
    // What is left of a chunk stays for the next call.
    const qsizetype n = std::min(capacity, m_chunk->size() - m_position);
    std::memcpy(buffer, m_chunk->constData() + m_position, size_t(n));
    m_position += n;
    return n;
}

} // namespace spreadsheet::xlsx
