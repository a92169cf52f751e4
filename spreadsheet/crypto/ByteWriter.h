#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QtGlobal>

namespace spreadsheet::crypto {

// Little-endian appends, with the length-prefixed string forms of the data-space streams.
class ByteWriter
{
public:
    void u16(quint16 value) { put(value, 2); }
    void u32(quint32 value) { put(value, 4); }
    void u64(quint64 value) { put(value, 8); }
    void bytes(QByteArrayView data) { m_bytes.append(data); }

    // A UTF-16LE string after its byte length, padded with zeros to a multiple of four bytes.
    void unicodeLengthPrefixed(const QString &text)
    {
        const qsizetype length = text.size() * 2;
        u32(quint32(length));
        for (QChar c : text)
            u16(c.unicode());
        if (length % 4 != 0)
            m_bytes.append(4 - length % 4, '\0');
    }

    const QByteArray &data() const { return m_bytes; }

private:
    void put(quint64 value, int width)
    {
        for (int i = 0; i < width; ++i)
            m_bytes.append(char((value >> (8 * i)) & 0xff));
    }

    QByteArray m_bytes;
};

} // namespace spreadsheet::crypto
