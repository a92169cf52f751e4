#pragma once

#include <QByteArray>
#include <algorithm>
#include <charconv>
#include <cstring>

namespace spreadsheet::xlsx {

// Appends to a byte array through a raw cursor: the millions of small appends of a large
// worksheet cost a copy each and nothing more. The array gets its final size on destruction.
class XmlOutput
{
public:
    explicit XmlOutput(QByteArray &target) : m_target(target), m_size(target.size()) {}
    ~XmlOutput() { m_target.resize(m_size); }
    XmlOutput(const XmlOutput &) = delete;
    XmlOutput &operator=(const XmlOutput &) = delete;

    qsizetype size() const { return m_size; }

    void put(char c)
    {
        reserve(1);
        m_data[m_size++] = c;
    }
    void put(const char *s, qsizetype n)
    {
        reserve(n);
        std::memcpy(m_data + m_size, s, size_t(n));
        m_size += n;
    }
    void put(const QByteArray &b) { put(b.constData(), b.size()); }
    template <size_t N> void put(const char (&literal)[N]) { put(literal, qsizetype(N - 1)); }

    void putInt(qint64 n)
    {
        reserve(24);
        m_size = std::to_chars(m_data + m_size, m_data + m_size + 24, n).ptr - m_data;
    }
    // The shortest form that reads back as the same double; whole numbers (most cells of a
    // ledger-like workbook) the cheap way, with the same digits.
    void putNumber(double n)
    {
        reserve(32);
        if (n > -1e15 && n < 1e15 && n == double(qint64(n)))
            putInt(qint64(n));
        else
            m_size = std::to_chars(m_data + m_size, m_data + m_size + 32, n).ptr - m_data;
    }

private:
    void reserve(qsizetype n)
    {
        if (m_size + n > m_capacity) {
            // what the array has room for already costs nothing to take
            m_capacity = std::max({2 * m_capacity, m_size + n + 4096, m_target.capacity()});
            m_target.resize(m_capacity);
            m_data = m_target.data();
        }
    }

    QByteArray &m_target;
    qsizetype m_size;
    qsizetype m_capacity = 0;
    char *m_data = nullptr;
};

} // namespace spreadsheet::xlsx
