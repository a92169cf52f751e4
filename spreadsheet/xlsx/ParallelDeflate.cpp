#include "spreadsheet/xlsx/ParallelDeflate.h"

#include <algorithm>
#include <isa-l/crc.h>
#include <isa-l/igzip_lib.h>
#include <memory>
#include <new>
#include <stdexcept>
#include <zlib.h>

namespace spreadsheet::xlsx {

namespace {

constexpr qsizetype kWindow = 32 << 10; // what deflate looks back over

} // namespace

ParallelDeflate::ParallelDeflate(int level, int threads)
    : m_level(level), m_inFlight(std::max(threads, 0) + 1), m_jobs(threads), m_crc(0)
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
    // ISA-L's levels 1 to 3 stand for zlib's fastest, middle and default ones; its streams are
    // plain deflate, the same for the same input, and end a sync flush as zlib's do.
    const int isalLevel = level <= 1 ? 1 : level <= 4 ? 2 : 3;
    const quint32 levelBytes = isalLevel == 1   ? ISAL_DEF_LVL1_DEFAULT
                               : isalLevel == 2 ? ISAL_DEF_LVL2_DEFAULT
                                                : ISAL_DEF_LVL3_DEFAULT;
    auto z = std::make_unique<isal_zstream>(); // some hundred KB of state: not on the stack
    auto levelBuffer = std::make_unique_for_overwrite<quint8[]>(levelBytes);
    isal_deflate_init(z.get());
    z->level = quint32(isalLevel);
    z->level_buf = levelBuffer.get();
    z->level_buf_size = levelBytes;
    z->gzip_flag = IGZIP_DEFLATE;
    z->flush = SYNC_FLUSH;
    z->end_of_stream = 0;
    // read only, through constData(): the bytes may be shared with the caller's next dictionary
    const qsizetype window = std::min(dictionary.size(), kWindow);
    if (window > 0 &&
        isal_deflate_set_dict(z.get(),
                              const_cast<quint8 *>(reinterpret_cast<const quint8 *>(
                                  dictionary.constData() + dictionary.size() - window)),
                              quint32(window)) != COMP_OK)
        throw std::runtime_error("deflate dictionary");
    Deflated out;
    out.size = piece.size();
    out.crc = crc32_gzip_refl(0, reinterpret_cast<const quint8 *>(piece.constData()),
                              quint64(piece.size()));
    // room for all of it stored, and for the flush's marker; grown should that not do
    out.bytes.resize(piece.size() + piece.size() / 16 + 1024);
    z->next_in = const_cast<quint8 *>(reinterpret_cast<const quint8 *>(piece.constData()));
    z->avail_in = quint32(piece.size());
    for (;;) {
        z->next_out = reinterpret_cast<quint8 *>(out.bytes.data()) + z->total_out;
        z->avail_out = quint32(out.bytes.size() - qsizetype(z->total_out));
        if (isal_deflate(z.get()) != COMP_OK)
            throw std::runtime_error("deflate");
        // done once every byte is in and the flush written out in full
        if (z->avail_in == 0 && z->avail_out > 0 && z->internal_state.state == ZSTATE_NEW_HDR)
            break;
        out.bytes.resize(out.bytes.size() * 2);
    }
    out.bytes.resize(qsizetype(z->total_out));
    return out;
}

} // namespace spreadsheet::xlsx
