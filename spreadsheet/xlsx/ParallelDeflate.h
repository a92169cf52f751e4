#pragma once

#include "spreadsheet/base/SideJobs.h"

#include <QByteArray>
#include <QByteArrayView>

namespace spreadsheet::xlsx {

// A zip entry's raw deflate stream made from its pieces on threads of their own, several at
// once, and handed out in order. Each piece is deflated with the end of the piece before as
// its dictionary and ends on a byte boundary (a sync flush), so that the pieces' streams
// joined are one stream, compressed nearly as well as by one deflater, and the same bytes
// whatever the threads' timing. The entry's CRC and size are kept as the pieces are taken.
class ParallelDeflate
{
public:
    explicit ParallelDeflate(int level, int inFlight = 3);
    ParallelDeflate(const ParallelDeflate &) = delete;
    ParallelDeflate &operator=(const ParallelDeflate &) = delete;

    // The next piece of the entry, copied.
    void push(QByteArrayView piece);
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
    static Deflated deflatePiece(QByteArray piece, QByteArray dictionary, int level);

    const int m_level;
    const int m_inFlight;
    SideJobs<Deflated> m_jobs; // dropped, it waits for the pieces being deflated
    QByteArray m_dictionary;   // the last 32 KB pushed
    quint32 m_crc;
    qint64 m_size = 0;
};

} // namespace spreadsheet::xlsx
