#include "spreadsheet/xlsx/ParallelDeflate.h"

#include <new>
#include <stdexcept>
#include <zlib.h>

namespace spreadsheet::xlsx {

namespace {

constexpr qsizetype kWindow = 32 << 10; // what deflate looks back over

} // namespace

ParallelDeflate::ParallelDeflate(int level, int inFlight)
    : m_level(level), m_inFlight(inFlight), m_crc(quint32(crc32(0, nullptr, 0)))
{
}

void ParallelDeflate::push(QByteArrayView piece)
{
    QByteArray copy = piece.toByteArray();
    QByteArray dictionary = m_dictionary;
    m_dictionary =
        copy.size() >= kWindow ? copy.right(kWindow) : (m_dictionary + copy).right(kWindow);
    // with no thread to be had, the piece is deflated when taken, on the caller's thread
    m_jobs.start(
        [piece = std::move(copy), dictionary = std::move(dictionary), level = m_level]() mutable {
            return deflatePiece(std::move(piece), std::move(dictionary), level);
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

ParallelDeflate::Deflated ParallelDeflate::deflatePiece(QByteArray piece, QByteArray dictionary,
                                                        int level)
{
    z_stream z{};
    if (deflateInit2(&z, level, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw std::bad_alloc();
    struct End
    {
        z_stream &z;
        ~End() { deflateEnd(&z); }
    } end{z};
    if (!dictionary.isEmpty() &&
        deflateSetDictionary(&z, reinterpret_cast<const Bytef *>(dictionary.constData()),
                             uInt(dictionary.size())) != Z_OK)
        throw std::runtime_error("deflate dictionary");
    Deflated out;
    out.size = piece.size();
    out.crc =
        quint32(crc32(0, reinterpret_cast<const Bytef *>(piece.constData()), uInt(piece.size())));
    // room for all of it, and for the flush's marker
    out.bytes.resize(qsizetype(deflateBound(&z, uLong(piece.size()))) + 16);
    z.next_in = reinterpret_cast<Bytef *>(piece.data());
    z.avail_in = uInt(piece.size());
    z.next_out = reinterpret_cast<Bytef *>(out.bytes.data());
    z.avail_out = uInt(out.bytes.size());
    if (::deflate(&z, Z_SYNC_FLUSH) != Z_OK || z.avail_in != 0 || z.avail_out == 0)
        throw std::runtime_error("deflate");
    out.bytes.resize(qsizetype(z.total_out));
    return out;
}

} // namespace spreadsheet::xlsx
