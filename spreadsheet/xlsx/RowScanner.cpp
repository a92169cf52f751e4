#include "spreadsheet/xlsx/RowScanner.h"

#include <algorithm>
#include <cstring>

namespace spreadsheet::xlsx {

namespace {

bool blank(char c)
{
    return c == ' ' || c == '\n' || c == '\t' || c == '\r';
}

const char *skipBlanks(const char *p, const char *end)
{
    while (p < end && blank(*p))
        ++p;
    return p;
}

// Whether the bytes at p spell `word`: Yes, No, or not enough bytes to tell.
enum class Match
{
    Yes,
    No,
    Short
};

Match matches(const char *p, const char *end, std::string_view word)
{
    for (const char c : word) { // short words: a call to memcmp costs more
        if (p == end)
            return Match::Short;
        if (*p++ != c)
            return Match::No;
    }
    return Match::Yes;
}

// An end tag "</name" followed by blanks and '>': at moves past it.
Match endTag(const char *&at, const char *end, std::string_view name)
{
    const char *p = at;
    if (end - p < 2)
        return Match::Short;
    if (p[0] != '<' || p[1] != '/')
        return Match::No;
    p += 2;
    const Match m = matches(p, end, name);
    if (m != Match::Yes)
        return m;
    p = skipBlanks(p + name.size(), end);
    if (p == end)
        return Match::Short;
    if (*p != '>')
        return Match::No;
    at = p + 1;
    return Match::Yes;
}

bool nameStart(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}

bool nameChar(char c)
{
    return nameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.';
}

// Bytes that a value or attribute may hold as they are: printable ASCII but for the markup and
// reference characters (and ']', so that "]]>" never needs a look); tab and line feed in text.
struct PlainBytes
{
    bool text[256] = {};
    bool attribute[256] = {};
    constexpr PlainBytes()
    {
        for (int c = 0x20; c < 0x7f; ++c)
            text[c] = attribute[c] = c != '<' && c != '&' && c != ']';
        text[int('\t')] = text[int('\n')] = true;
        attribute[int('"')] = attribute[int('\'')] = false;
    }
};
constexpr PlainBytes kPlain;

} // namespace

void RowScanner::declarePrefix(QByteArrayView prefix)
{
    m_prefixes.emplace_back(prefix.toByteArray());
}

// One row and its cells, or the end of the cell data. The row's events are recorded, to be
// replayed only once the whole row proved plain.
RowScanner::Scan RowScanner::scan(const char *&at, const char *end)
{
    m_events.clear();
    m_slots.clear();
    // What the scan stops for when a tag is not there: more bytes, or libxml2.
    const auto stoppedBy = [](Match m) { return m == Match::Short ? Scan::More : Scan::Unusual; };
    const char *p = skipBlanks(at, end);
    if (end - p < 2)
        return Scan::More;
    if (*p != '<')
        return Scan::Unusual;
    if (p[1] == '/') {
        if (const Match m = endTag(p, end, "sheetData"); m != Match::Yes)
            return stoppedBy(m);
        at = p;
        return Scan::End;
    }
    auto startTag = [&](std::string_view name) {
        const Match m = matches(p + 1, end, name);
        if (m != Match::Yes)
            return m;
        const char *after = p + 1 + name.size();
        if (after == end)
            return Match::Short;
        return blank(*after) || *after == '>' || *after == '/' ? Match::Yes : Match::No;
    };
    if (const Match m = startTag("row"); m != Match::Yes)
        return stoppedBy(m);
    p += 4;
    bool selfClosing = false;
    if (Scan s = scanAttributes(p, end, Event::StartRow, selfClosing); s != Scan::Row)
        return s;
    if (selfClosing) {
        m_events.push_back({Event::EndRow});
        at = p;
        return Scan::Row;
    }
    for (;;) {
        p = skipBlanks(p, end);
        if (end - p < 2)
            return Scan::More;
        if (p[0] != '<')
            return Scan::Unusual;
        if (p[1] == '/') {
            if (const Match m = endTag(p, end, "row"); m != Match::Yes)
                return stoppedBy(m);
            m_events.push_back({Event::EndRow});
            at = p;
            return Scan::Row;
        }
        if (const Match m = startTag("c"); m != Match::Yes)
            return stoppedBy(m);
        p += 2;
        if (Scan s = scanAttributes(p, end, Event::StartCell, selfClosing); s != Scan::Row)
            return s;
        if (selfClosing) {
            m_events.push_back({Event::EndCell});
            continue;
        }
        for (;;) {
            p = skipBlanks(p, end);
            if (end - p < 4)
                return Scan::More;
            if (p[0] != '<')
                return Scan::Unusual;
            if (p[1] == '/') {
                if (const Match m = endTag(p, end, "c"); m != Match::Yes)
                    return stoppedBy(m);
                m_events.push_back({Event::EndCell});
                break;
            }
            if (p[1] != 'v')
                return Scan::Unusual;
            if (p[2] == '/' && p[3] == '>') {
                m_events.push_back({Event::StartValue});
                m_events.push_back({Event::EndValue});
                p += 4;
                continue;
            }
            if (p[2] != '>')
                return Scan::Unusual;
            const char *text = p + 3;
            const auto *close =
                static_cast<const char *>(std::memchr(text, '<', size_t(end - text)));
            if (!close)
                return Scan::More;
            for (const char *t = text; t < close; ++t) {
                if (!kPlain.text[static_cast<unsigned char>(*t)])
                    return Scan::Unusual;
            }
            p = close;
            if (const Match m = endTag(p, end, "v"); m != Match::Yes)
                return stoppedBy(m);
            m_events.push_back({Event::StartValue});
            if (close > text)
                m_events.push_back({Event::Text, 0, int(close - text), text});
            m_events.push_back({Event::EndValue});
        }
    }
}

// The attributes of a start tag up to its '>' or "/>": unprefixed or with a prefix declared on
// the worksheet, values without references or line breaks, no name twice.
RowScanner::Scan RowScanner::scanAttributes(const char *&at, const char *end, Event::Kind kind,
                                            bool &selfClosing)
{
    const char *p = at;
    Event event{kind, int(m_slots.size() / 5), 0};
    for (;;) {
        const char *name = skipBlanks(p, end);
        if (name == end)
            return Scan::More;
        if (*name == '>' || *name == '/') {
            if (*name == '/') {
                if (name + 1 == end)
                    return Scan::More;
                if (name[1] != '>')
                    return Scan::Unusual;
            }
            selfClosing = *name == '/';
            at = name + (selfClosing ? 2 : 1);
            m_events.push_back(event);
            return Scan::Row;
        }
        if (name == p || !nameStart(*name))
            return Scan::Unusual;
        const char *colon = nullptr;
        p = name + 1;
        for (; p < end && (nameChar(*p) || *p == ':'); ++p) {
            if (*p == ':') {
                if (colon)
                    return Scan::Unusual;
                colon = p;
            }
        }
        const char *nameEnd = p;
        p = skipBlanks(p, end);
        if (p == end)
            return Scan::More;
        if (*p != '=')
            return Scan::Unusual;
        p = skipBlanks(p + 1, end);
        if (p == end)
            return Scan::More;
        if (*p != '"' && *p != '\'')
            return Scan::Unusual;
        const char *value = p + 1;
        const auto *close = static_cast<const char *>(std::memchr(value, *p, size_t(end - value)));
        if (!close)
            return Scan::More;
        for (const char *v = value; v < close; ++v) {
            if (!kPlain.attribute[static_cast<unsigned char>(*v)])
                return Scan::Unusual;
        }
        p = close + 1;

        const unsigned char *local = nullptr, *prefix = nullptr;
        if (colon) {
            if (colon + 1 == nameEnd || !nameStart(colon[1]))
                return Scan::Unusual;
            const QByteArrayView declared(name, colon - name);
            if (std::none_of(m_prefixes.begin(), m_prefixes.end(),
                             [&](const QByteArray &d) { return d == declared; }))
                return Scan::Unusual; // xmlns, xml, or undeclared
            prefix = internName(name, colon);
            local = internName(colon + 1, nameEnd);
        } else {
            if (QByteArrayView(name, nameEnd - name) == QByteArrayView("xmlns"))
                return Scan::Unusual;
            local = internName(name, nameEnd);
        }
        for (size_t i = size_t(event.first) * 5; i < m_slots.size(); i += 5) {
            if (m_slots[i] == local && m_slots[i + 1] == prefix)
                return Scan::Unusual; // libxml2 says why
        }
        const auto *v = reinterpret_cast<const unsigned char *>(value);
        m_slots.insert(m_slots.end(), {local, prefix, nullptr, v, v + (close - value)});
        ++event.count;
    }
}

const unsigned char *RowScanner::internName(const char *begin, const char *end)
{
    const qsizetype size = end - begin;
    for (const QByteArray &n : m_names) {
        if (n.size() == size && std::equal(begin, end, n.constData()))
            return reinterpret_cast<const unsigned char *>(n.constData());
    }
    m_names.emplace_back(begin, size); // a QByteArray ends in a NUL
    return reinterpret_cast<const unsigned char *>(m_names.back().constData());
}

} // namespace spreadsheet::xlsx
