#pragma once

#include "spreadsheet/base/JobPool.h"

#include <QByteArray>
#include <QByteArrayView>

namespace spreadsheet::xlsx {

// A zip entry's raw deflate stream made from its pieces on a pool of threads, as many as the
// machine has cores, several at once, and handed out in order. Each piece is deflated with the end
// of the piece before as its dictionary and ends on a byte boundary (a sync flush), so that the
// pieces' streams joined are one stream, compressed nearly as well as by one deflater, and the same
// bytes whatever the threads' timing. The entry's CRC and size are kept as the pieces are taken.
class ParallelDeflate
{
public:
    // threads: the pool's size; one piece more than that is kept waiting for a thread.
    explicit ParallelDeflate(int level, int threads = machineThreads());
    ParallelDeflate(const ParallelDeflate &) = delete;
    ParallelDeflate &operator=(const ParallelDeflate &) = delete;

    // The next piece of the entry, handed over: its bytes are not copied, and are kept (shared)
    // as the next piece's dictionary.
    void push(QByteArray piece);
    // Whether as many pieces as may be are being deflated.
    bool full() const { return m_jobs.size() >= m_inFlight; }
    bool empty() const { return m_jobs.empty(); }
    // The oldest piece pushed, deflated; waits for it. Throws what its deflation threw.
    QByteArray take();
    // What ends the stream once every piece is taken: an empty final block.
    static QByteArray end();

    quint32 crc() const { return m_crc; }
    qint64 size() const { return m_size; }

private:
    struct Deflated
    {
        QByteArray bytes;
        quint32 crc = 0;
        qint64 size = 0;
    };
    static Deflated deflatePiece(const QByteArray &piece, const QByteArray &dictionary, int level);

    const int m_level;
    const int m_inFlight;
    QByteArray m_dictionary;  // ends with the last 32 KB pushed
    JobPool<Deflated> m_jobs; // dropped, it waits for the pieces being deflated
    quint32 m_crc;
    qint64 m_size = 0;
};

} // namespace spreadsheet::xlsx
