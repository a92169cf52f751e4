#include "spreadsheet/xlsx/ParallelDeflate.h"

#include <algorithm>
#include <new>
#include <stdexcept>
#include <zlib.h>

namespace spreadsheet::xlsx {

namespace {

constexpr qsizetype kWindow = 32 << 10; // what deflate looks back over

} // namespace

ParallelDeflate::ParallelDeflate(int level, int threads)
    : m_level(level), m_inFlight(std::max(threads, 0) + 1), m_jobs(threads),
      m_crc(quint32(crc32(0, nullptr, 0)))
{
}

void ParallelDeflate::push(QByteArray piece)
{
    QByteArray dictionary = m_dictionary;
    // A piece as long as the window is the next one's dictionary as it is, shared with the job
    // that reads it; only shorter ones are joined to what came before.
    m_dictionary = piece.size() >= kWindow ? piece : (m_dictionary + piece).right(kWindow);
    // with no thread to be had, the piece is deflated when taken, on the caller's thread
    m_jobs.start([piece = std::move(piece), dictionary = std::move(dictionary), level = m_level] {
        return deflatePiece(piece, dictionary, level);
    });
}

QByteArray ParallelDeflate::take()
{
    Deflated piece = m_jobs.take();
    m_crc = quint32(crc32_combine(m_crc, piece.crc, z_off_t(piece.size)));
    m_size += piece.size;
    return std::move(piece.bytes);
}

QByteArray ParallelDeflate::end()
{
    // BFINAL set, fixed codes, and at once the end-of-block code
    return QByteArray("\x03\x00", 2);
}

ParallelDeflate::Deflated ParallelDeflate::deflatePiece(const QByteArray &piece,
                                                        const QByteArray &dictionary, int level)
{
    z_stream z{};
    if (deflateInit2(&z, level, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw std::bad_alloc();
    struct End
    {
        z_stream &z;
        ~End() { deflateEnd(&z); }
    } end{z};
    // read only, through constData(): the bytes may be shared with the caller's next dictionary
    const qsizetype window = std::min(dictionary.size(), kWindow);
    if (window > 0 && deflateSetDictionary(&z,
                                           reinterpret_cast<const Bytef *>(
                                               dictionary.constData() + dictionary.size() - window),
                                           uInt(window)) != Z_OK)
        throw std::runtime_error("deflate dictionary");
    Deflated out;
    out.size = piece.size();
    out.crc =
        quint32(crc32(0, reinterpret_cast<const Bytef *>(piece.constData()), uInt(piece.size())));
    // room for all of it, and for the flush's marker
    out.bytes.resize(qsizetype(deflateBound(&z, uLong(piece.size()))) + 16);
    z.next_in = const_cast<Bytef *>(reinterpret_cast<const Bytef *>(piece.constData()));
    z.avail_in = uInt(piece.size());
    z.next_out = reinterpret_cast<Bytef *>(out.bytes.data());
    z.avail_out = uInt(out.bytes.size());
    if (::deflate(&z, Z_SYNC_FLUSH) != Z_OK || z.avail_in != 0 || z.avail_out == 0)
        throw std::runtime_error("deflate");
    out.bytes.resize(qsizetype(z.total_out));
    return out;
}

} // namespace spreadsheet::xlsx
