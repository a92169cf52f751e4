#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QtGlobal>

namespace spreadsheet::crypto {

// Little-endian reads from a byte buffer that never run past its end: a read beyond the end
// yields zero and sets the failure flag, so a parser checks once after a run of reads.
class ByteReader
{
public:
    explicit ByteReader(QByteArrayView bytes) : m_bytes(bytes) {}

    quint16 u16() { return quint16(read(2)); }
    quint32 u32() { return quint32(read(4)); }
    quint64 u64() { return read(8); }

    QByteArrayView bytes(qsizetype count)
    {
        if (count < 0 || count > remaining()) {
            m_failed = true;
            m_pos = m_bytes.size();
            return {};
        }
        QByteArrayView view = m_bytes.sliced(m_pos, count);
        m_pos += count;
        return view;
    }

    bool skip(qsizetype count) { return bytes(count).size() == count && !m_failed; }

    qsizetype position() const { return m_pos; }
    qsizetype remaining() const { return m_bytes.size() - m_pos; }
    QByteArrayView rest() const { return m_bytes.sliced(m_pos); }
    bool failed() const { return m_failed; }

private:
    quint64 read(int width)
    {
        if (remaining() < width) {
            m_failed = true;
            m_pos = m_bytes.size();
            return 0;
        }
        quint64 value = 0;
        for (int i = width - 1; i >= 0; --i)
            value = (value << 8) | quint8(m_bytes[m_pos + i]);
        m_pos += width;
        return value;
    }

    QByteArrayView m_bytes;
    qsizetype m_pos = 0;
    bool m_failed = false;
};

} // namespace spreadsheet::crypto
