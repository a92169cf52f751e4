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

// Bytes that a value or attribute may hold as they are: printable ASCII but for the markup and
// reference characters (and ']', so that "]]>" needs a look only there); tab and line feed in
// text. And the ASCII bytes of names.
struct PlainBytes
{
    bool text[256] = {};
    bool attribute[256] = {};
    bool nameStart[256] = {};
    bool name[256] = {};
    constexpr PlainBytes()
    {
        for (int c = 0x20; c < 0x7f; ++c)
            text[c] = attribute[c] = c != '<' && c != '&' && c != ']';
        text[int('\t')] = text[int('\n')] = true;
        attribute[int('"')] = attribute[int('\'')] = false;
        for (int c = 0; c < 128; ++c) {
            nameStart[c] = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
            name[c] = nameStart[c] || (c >= '0' && c <= '9') || c == '-' || c == '.';
        }
    }
};
constexpr PlainBytes kPlain;

bool nameStart(char c)
{
    return kPlain.nameStart[static_cast<unsigned char>(c)];
}

bool nameChar(char c)
{
    return kPlain.name[static_cast<unsigned char>(c)];
}

// The length of the UTF-8 sequence at p if it is well formed and an XML character, else 0.
int xmlCharLength(const unsigned char *p, const unsigned char *end)
{
    const unsigned char c = p[0];
    const auto follows = [&](int i, unsigned char low = 0x80, unsigned char high = 0xbf) {
        return p + i < end && p[i] >= low && p[i] <= high;
    };
    if (c < 0xc2)
        return 0; // a continuation byte, or an overlong form
    if (c < 0xe0)
        return follows(1) ? 2 : 0;
    if (c < 0xf0) {
        const bool ok = follows(1, c == 0xe0 ? 0xa0 : 0x80, c == 0xed ? 0x9f : 0xbf) && follows(2);
        // U+FFFE and U+FFFF are no characters of XML
        return ok && !(c == 0xef && p[1] == 0xbf && p[2] >= 0xbe) ? 3 : 0;
    }
    if (c < 0xf5) {
        const bool ok = follows(1, c == 0xf0 ? 0x90 : 0x80, c == 0xf4 ? 0x8f : 0xbf) &&
                        follows(2) && follows(3);
        return ok ? 4 : 0;
    }
    return 0;
}

bool isXmlChar(quint32 c)
{
    return c == 0x9 || c == 0xa || c == 0xd || (c >= 0x20 && c <= 0xd7ff) ||
           (c >= 0xe000 && c <= 0xfffd) || (c >= 0x10000 && c <= 0x10ffff);
}

void appendUtf8(std::string &out, quint32 c)
{
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xc0 | (c >> 6));
        out += char(0x80 | (c & 0x3f));
    } else if (c < 0x10000) {
        out += char(0xe0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3f));
        out += char(0x80 | (c & 0x3f));
    } else {
        out += char(0xf0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3f));
        out += char(0x80 | ((c >> 6) & 0x3f));
        out += char(0x80 | (c & 0x3f));
    }
}

// The reference at t ('&') up to its ';', decoded into out, and t past it: a character
// reference to an XML character or one of the five predefined entities. Anything else (other
// entities come from a DTD) is libxml2's.
bool decodeReference(const char *&t, const char *close, std::string &out)
{
    constexpr ptrdiff_t kLongest = 16; // "&#x0000000010FFFF;" and longer go to libxml2
    const char *name = t + 1;
    const auto *semi =
        static_cast<const char *>(std::memchr(name, ';', size_t(std::min(close - name, kLongest))));
    if (!semi || semi == name)
        return false;
    const std::string_view ref(name, size_t(semi - name));
    if (ref[0] == '#') {
        const bool hex = ref.size() > 1 && ref[1] == 'x';
        const std::string_view digits = ref.substr(hex ? 2 : 1);
        if (digits.empty())
            return false;
        quint32 c = 0;
        for (const char d : digits) {
            int v;
            if (d >= '0' && d <= '9')
                v = d - '0';
            else if (hex && d >= 'a' && d <= 'f')
                v = d - 'a' + 10;
            else if (hex && d >= 'A' && d <= 'F')
                v = d - 'A' + 10;
            else
                return false;
            c = c * (hex ? 16 : 10) + quint32(v);
            if (c > 0x10ffff)
                return false;
        }
        if (!isXmlChar(c))
            return false;
        appendUtf8(out, c);
    } else if (ref == "amp") {
        out += '&';
    } else if (ref == "lt") {
        out += '<';
    } else if (ref == "gt") {
        out += '>';
    } else if (ref == "quot") {
        out += '"';
    } else if (ref == "apos") {
        out += '\'';
    } else {
        return false;
    }
    t = semi + 1;
    return true;
}

} // namespace

void RowScanner::declarePrefix(QByteArrayView prefix)
{
    m_prefixes.emplace_back(prefix.toByteArray());
}

namespace {

// What the scan stops for when a tag is not there: more bytes, or libxml2.
RowScanner::Scan stoppedBy(Match m)
{
    return m == Match::Short ? RowScanner::Scan::More : RowScanner::Scan::Unusual;
}

// Whether p starts the start tag `<name` (followed by a blank, '>' or '/').
Match startTag(const char *p, const char *end, std::string_view name)
{
    const Match m = matches(p + 1, end, name);
    if (m != Match::Yes)
        return m;
    const char *after = p + 1 + name.size();
    if (after == end)
        return Match::Short;
    return blank(*after) || *after == '>' || *after == '/' ? Match::Yes : Match::No;
}

} // namespace

// One row and its cells, or the end of the cell data. The row's events are recorded, to be
// replayed only once the whole row proved plain.
RowScanner::Scan RowScanner::scan(const char *&at, const char *end)
{
    m_events.clear();
    m_slots.clear();
    m_decoded.clear();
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
    if (const Match m = startTag(p, end, "row"); m != Match::Yes)
        return stoppedBy(m);
    p += 4;
    bool selfClosing = false;
    m_rowTagRead = false;
    if (!repeatedRowTag(p, end, selfClosing)) {
        const char *tag = p;
        if (Scan s = scanAttributes(p, end, Event::StartRow, selfClosing); s != Scan::Row)
            return s;
        readRowTag(tag, p);
    }
    if (selfClosing) {
        m_events.push_back({Event::EndRow});
        return rowDone(at, p);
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
            return rowDone(at, p);
        }
        if (const Match m = startTag(p, end, "c"); m != Match::Yes)
            return stoppedBy(m);
        p += 2;
        if (Scan s = scanAttributes(p, end, Event::StartCell, selfClosing); s != Scan::Row)
            return s;
        if (selfClosing) {
            m_events.push_back({Event::EndCell});
            continue;
        }
        if (Scan s = scanCellChildren(p, end); s != Scan::Row)
            return s;
    }
}

// The row is whole: its decoded texts stay where they are until the next scan.
// A row's start tag read attribute by attribute: what it is, its number aside, to know the
// rows that repeat it; and whether it repeats the row before. (The spans must be the same too.)
void RowScanner::readRowTag(const char *begin, const char *end)
{
    Event &row = m_events.back();
    const char *numberBegin = nullptr, *numberEnd = nullptr;
    m_rowTag.numberName = nullptr;
    for (int i = 0; i < row.count; ++i) {
        const unsigned char *const *slot = m_slots.data() + 5 * (row.first + i);
        if (slot[0][0] == 'r' && slot[0][1] == 0 && !slot[1]) {
            m_rowTag.numberName = slot[0];
            numberBegin = reinterpret_cast<const char *>(slot[3]);
            numberEnd = reinterpret_cast<const char *>(slot[4]);
        }
    }
    if (m_rowTag.numberName) {
        m_rowTag.before.assign(begin, size_t(numberBegin - begin));
        m_rowTag.after.assign(numberEnd, size_t(end - numberEnd));
    } else {
        m_rowTag.before.assign(begin, size_t(end - begin));
        m_rowTag.after.clear();
    }
    row.repeated = m_lastRowTag.before == m_rowTag.before && m_lastRowTag.after == m_rowTag.after &&
                   m_lastRowTag.numberName == m_rowTag.numberName && !m_lastRowTag.before.empty();
    m_rowTagRead = true;
}

// A start tag that is the one of the row before, byte for byte but for a row number of digits,
// taken as such without reading its attributes one by one: LibreOffice gives every row six
// attributes besides its number, the same on most rows.
bool RowScanner::repeatedRowTag(const char *&at, const char *end, bool &selfClosing)
{
    const std::string &before = m_lastRowTag.before, &after = m_lastRowTag.after;
    if (!m_lastRowTag.numberName || end - at < qsizetype(before.size() + after.size()) + 1 ||
        std::memcmp(at, before.data(), before.size()) != 0)
        return false;
    const char *digits = at + before.size();
    const char *d = digits;
    while (d < end && *d >= '0' && *d <= '9' && d - digits < 8)
        ++d;
    if (d == digits || end - d < qsizetype(after.size()) ||
        std::memcmp(d, after.data(), after.size()) != 0)
        return false;
    Event event{Event::StartRow, int(m_slots.size() / 5), 1};
    event.repeated = true;
    const auto *v = reinterpret_cast<const unsigned char *>(digits);
    m_slots.insert(m_slots.end(), {m_lastRowTag.numberName, nullptr, nullptr, v, v + (d - digits)});
    m_events.push_back(event);
    // the tag ends in '>' or "/>", and a value's closing quote comes before either
    selfClosing = after.size() >= 2 && after[after.size() - 2] == '/';
    at = d + after.size();
    return true;
}

RowScanner::Scan RowScanner::rowDone(const char *&at, const char *p)
{
    if (m_rowTagRead)
        std::swap(m_lastRowTag, m_rowTag);
    if (!m_decoded.empty()) {
        for (Event &e : m_events) {
            if (e.kind == Event::Text && !e.text)
                e.text = m_decoded.data() + e.first;
        }
    }
    at = p;
    return Scan::Row;
}

// A cell's value, formula and inline string, up to and past its end tag.
RowScanner::Scan RowScanner::scanCellChildren(const char *&at, const char *end)
{
    const char *p = at;
    for (;;) {
        p = skipBlanks(p, end);
        if (end - p < 5)
            return Scan::More;
        if (p[0] != '<')
            return Scan::Unusual;
        if (p[1] == '/') {
            if (const Match m = endTag(p, end, "c"); m != Match::Yes)
                return stoppedBy(m);
            m_events.push_back({Event::EndCell});
            at = p;
            return Scan::Row;
        }
        if (p[1] == 'v') {
            if (p[2] == '/' && p[3] == '>') {
                m_events.push_back({Event::StartValue});
                m_events.push_back({Event::EndValue});
                p += 4;
                continue;
            }
            if (p[2] != '>')
                return Scan::Unusual;
            p += 3;
            m_events.push_back({Event::StartValue});
            if (Scan s = scanText(p, end, "v"); s != Scan::Row)
                return s;
            m_events.push_back({Event::EndValue});
        } else if (p[1] == 'f' && (blank(p[2]) || p[2] == '>' || p[2] == '/')) {
            p += 2;
            bool selfClosing = false;
            if (Scan s = scanAttributes(p, end, Event::StartFormula, selfClosing); s != Scan::Row)
                return s;
            if (!selfClosing) {
                if (Scan s = scanText(p, end, "f"); s != Scan::Row)
                    return s;
            }
            m_events.push_back({Event::EndFormula});
        } else if (p[1] == 'i' && p[2] == 's' && (p[3] == '>' || (p[3] == '/' && p[4] == '>'))) {
            m_events.push_back({Event::StartInline});
            if (p[3] == '/') {
                p += 5;
                m_events.push_back({Event::EndInline});
                continue;
            }
            p += 4;
            if (Scan s = scanInline(p, end); s != Scan::Row)
                return s;
        } else {
            return Scan::Unusual;
        }
    }
}

// The text runs of a plain inline string, up to and past its end tag. Rich text and phonetic
// runs are libxml2's.
RowScanner::Scan RowScanner::scanInline(const char *&at, const char *end)
{
    const char *p = at;
    for (;;) {
        p = skipBlanks(p, end);
        if (end - p < 5)
            return Scan::More;
        if (p[0] != '<')
            return Scan::Unusual;
        if (p[1] == '/') {
            if (const Match m = endTag(p, end, "is"); m != Match::Yes)
                return stoppedBy(m);
            m_events.push_back({Event::EndInline});
            at = p;
            return Scan::Row;
        }
        if (const Match m = startTag(p, end, "t"); m != Match::Yes)
            return stoppedBy(m);
        p += 2;
        bool selfClosing = false;
        if (Scan s = scanAttributes(p, end, Event::StartInlineText, selfClosing); s != Scan::Row)
            return s;
        if (!selfClosing) {
            if (Scan s = scanText(p, end, "t"); s != Scan::Row)
                return s;
        }
        m_events.push_back({Event::EndInlineText});
    }
}

// Character data up to the end tag `</endName>`, and at past that tag. Its bytes stay where
// they are unless a reference needs decoding.
RowScanner::Scan RowScanner::scanText(const char *&at, const char *end, std::string_view endName)
{
    const char *text = at;
    const auto *close = static_cast<const char *>(std::memchr(text, '<', size_t(end - text)));
    if (!close)
        return Scan::More;
    const size_t decodedFrom = m_decoded.size();
    bool decoded = false;
    const char *run = text; // the bytes not yet copied, once decoding
    for (const char *t = text; t < close;) {
        const auto c = static_cast<unsigned char>(*t);
        if (kPlain.text[c]) {
            ++t;
        } else if (c >= 0x80) {
            const int n = xmlCharLength(reinterpret_cast<const unsigned char *>(t),
                                        reinterpret_cast<const unsigned char *>(close));
            if (n == 0)
                return Scan::Unusual;
            t += n;
        } else if (c == ']') {
            if (close - t >= 3 && t[1] == ']' && t[2] == '>')
                return Scan::Unusual; // not allowed in text: libxml2 says so
            ++t;
        } else if (c == '&') {
            m_decoded.append(run, size_t(t - run));
            decoded = true;
            if (!decodeReference(t, close, m_decoded))
                return Scan::Unusual;
            run = t;
        } else {
            return Scan::Unusual; // a control character, or a carriage return to normalise
        }
    }
    const char *p = close;
    if (const Match m = endTag(p, end, endName); m != Match::Yes)
        return stoppedBy(m);
    if (decoded) {
        m_decoded.append(run, size_t(close - run));
        if (m_decoded.size() > decodedFrom)
            m_events.push_back(
                {Event::Text, int(decodedFrom), int(m_decoded.size() - decodedFrom)});
    } else if (close > text) {
        m_events.push_back({Event::Text, 0, int(close - text), text});
    }
    at = p;
    return Scan::Row;
}

namespace {
constexpr ptrdiff_t kLongest = 1 << 16;
}

// The attributes of a start tag up to its '>' or "/>": unprefixed or with a prefix declared on
// the worksheet (or xml:space on an inline string's text), values of printable ASCII without
// references, no name twice.
RowScanner::Scan RowScanner::scanAttributes(const char *&at, const char *end, Event::Kind kind,
                                            bool &selfClosing)
{
    const char *p = at;
    Event event{kind, int(m_slots.size() / 5), 0};
    for (;;) {
        int *hints = m_nameHints[kind][std::min(event.count, kHintedPlaces - 1)];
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
        const char quote = *p;
        const char *value = p + 1;
        const char *close = value;
        while (close < end && kPlain.attribute[static_cast<unsigned char>(*close)])
            ++close;
        if (close == end)
            return Scan::More;
        if (*close != quote)
            return Scan::Unusual; // the other quote, or a byte libxml2 reads
        if (close - value > kLongest || nameEnd - name > kLongest)
            return Scan::Unusual; // libxml2 has its own limits for these
        p = close + 1;

        const unsigned char *local = nullptr, *prefix = nullptr;
        if (colon) {
            if (colon + 1 == nameEnd || !nameStart(colon[1]))
                return Scan::Unusual;
            const QByteArrayView declared(name, colon - name);
            // xml:space on an inline string's text changes nothing the reader keeps
            const bool space = kind == Event::StartInlineText && declared == "xml" &&
                               QByteArrayView(colon + 1, nameEnd - colon - 1) == "space" &&
                               (QByteArrayView(value, close - value) == "preserve" ||
                                QByteArrayView(value, close - value) == "default");
            if (!space && std::none_of(m_prefixes.begin(), m_prefixes.end(),
                                       [&](const QByteArray &d) { return d == declared; }))
                return Scan::Unusual; // xmlns, xml, or undeclared
            prefix = internName(name, colon, hints[0]);
            local = internName(colon + 1, nameEnd, hints[1]);
        } else {
            if (QByteArrayView(name, nameEnd - name) == QByteArrayView("xmlns"))
                return Scan::Unusual;
            local = internName(name, nameEnd, hints[1]);
        }
        for (size_t i = size_t(event.first) * 5; i < m_slots.size(); i += 5) {
            if (m_slots[i] == local && m_slots[i + 1] == prefix)
                return Scan::Unusual; // libxml2 says why
        }
        const auto *v = reinterpret_cast<const unsigned char *>(value);
        // One pointer at a time: a list of five copied in costs a stalled load on every
        // attribute.
        const size_t used = m_slots.size();
        m_slots.resize(used + 5);
        const unsigned char **slot = m_slots.data() + used;
        slot[0] = local;
        slot[1] = prefix;
        slot[3] = v;
        slot[4] = v + (close - value);
        ++event.count;
    }
}

// `hint` is where the name at the same place of the same kind of tag was found last: rows and
// cells repeat their attributes in the same order, so it is nearly always the one.
const unsigned char *RowScanner::internName(const char *begin, const char *end, int &hint)
{
    const qsizetype size = end - begin;
    const auto same = [&](const QByteArray &n) {
        if (n.size() != size)
            return false;
        for (qsizetype i = 0; i < size; ++i) { // short names: a call to memcmp costs more
            if (n[i] != begin[i])
                return false;
        }
        return true;
    };
    if (hint < int(m_names.size()) && same(m_names[size_t(hint)]))
        return reinterpret_cast<const unsigned char *>(m_names[size_t(hint)].constData());
    for (size_t i = 0; i < m_names.size(); ++i) {
        if (same(m_names[i])) {
            hint = int(i);
            return reinterpret_cast<const unsigned char *>(m_names[i].constData());
        }
    }
    m_names.emplace_back(begin, size); // a QByteArray ends in a NUL
    hint = int(m_names.size() - 1);
    return reinterpret_cast<const unsigned char *>(m_names.back().constData());
}

} // namespace spreadsheet::xlsx
