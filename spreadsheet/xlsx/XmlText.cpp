/*
 * Converts between cell texts and the bytes they take in package XML, in both directions.
 * appendEscaped and appendAttribute walk UTF-8 bytes, copying each run of ordinary bytes in one
 * append and replacing each special byte with its reference. appendCellText splits UTF-16 text
 * into runs that are converted to UTF-8 once and passed through appendEscaped; characters XML
 * cannot carry are written between runs through appendHexEscape. escapeAt is the one test for an
 * _xHHHH_ sequence: appendCellText uses it to guard literal underscores and decodeCellText to undo
 * them, so the two stay inverse.
 */
#include "spreadsheet/xlsx/XmlText.h"

namespace spreadsheet::xlsx {

namespace {

// The value of one hex digit in either case; -1 for anything else, which makes escapeAt reject the
// sequence.
int hexValue(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    return -1;
}

// Whether an _xHHHH_ sequence starts at i; its character goes to *decoded.
bool escapeAt(QStringView text, qsizetype i, char16_t *decoded = nullptr)
{
    // The length test comes first and the checks short-circuit, so text[i + 6] is read only when
    // it exists: "_x004" of five units at i = 0 gives 7 > 5 and stops there.
    if (i + 7 > text.size() || text[i] != u'_' || (text[i + 1] != u'x' && text[i + 1] != u'X') ||
        text[i + 6] != u'_')
        return false;
    int v = 0;
    // Digits fold most significant first: "_x00A9_" gives 0, 0, 10, 9, that is 0xA9.
    for (int k = 2; k < 6; ++k) {
        const int h = hexValue(text[i + k]);
        if (h < 0)
            return false;
        v = v * 16 + h;
    }
    if (decoded)
        *decoded = char16_t(v);
    return true;
}

void appendHexEscape(QByteArray &out, char16_t c)
{
    static const char digits[] = "0123456789ABCDEF";
    // Always four digits, taken four bits at a time from the top: 0x0B becomes "_x000B_", the
    // fixed length escapeAt expects.
    char buf[7] = {'_',
                   'x',
                   digits[(c >> 12) & 15],
                   digits[(c >> 8) & 15],
                   digits[(c >> 4) & 15],
                   digits[c & 15],
                   '_'};
    out.append(buf, 7);
}

} // namespace

void XmlText::appendEscaped(QByteArray &out, std::string_view text)
{
    // start marks the first byte not yet copied. Only ASCII bytes match the switch, so multi-byte
    // UTF-8 sequences pass through untouched.
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const char *rep = nullptr;
        switch (text[i]) {
        case '&':
            rep = "&amp;";
            break;
        case '<':
            rep = "&lt;";
            break;
        case '>':
            rep = "&gt;";
            break;
        case '\r':
            rep = "&#13;";
            break;
        default:
            continue;
        }
        out.append(text.data() + start, qsizetype(i - start));
        out.append(rep);
        start = i + 1;
    }
    // The tail after the last special byte, or the whole input when there was none.
    out.append(text.data() + start, qsizetype(text.size() - start));
}

void XmlText::appendAttribute(QByteArray &out, std::string_view value)
{
    size_t start = 0;
    for (size_t i = 0; i < value.size(); ++i) {
        const char *rep = nullptr;
        switch (value[i]) {
        case '&':
            rep = "&amp;";
            break;
        case '<':
            rep = "&lt;";
            break;
        case '"':
            rep = "&quot;";
            break;
        case '\t':
            rep = "&#9;";
            break;
        case '\n':
            rep = "&#10;";
            break;
        case '\r':
            rep = "&#13;";
            break;
        default:
            continue;
        }
        out.append(value.data() + start, qsizetype(i - start));
        out.append(rep);
        start = i + 1;
    }
    out.append(value.data() + start, qsizetype(value.size() - start));
}

void XmlText::appendCellText(QByteArray &out, QStringView text)
{
    // Plain runs go through one UTF-8 conversion; only the odd character is handled alone.
    qsizetype start = 0;
    // Converts text[start, end) and escapes it; nothing when the run is empty, as between two
    // escaped characters in a row.
    auto flush = [&](qsizetype end) {
        if (end > start) {
            const QByteArray utf8 = text.mid(start, end - start).toUtf8();
            appendEscaped(out, std::string_view(utf8.constData(), size_t(utf8.size())));
        }
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        bool escape = false;
        // A carriage return falls here too, so in cell text it becomes _x000D_ rather than
        // appendEscaped's character reference.
        if (c < 0x20)
            escape = c != u'\t' && c != u'\n';
        else if (c == 0xFFFE || c == 0xFFFF)
            escape = true;
        else if (QChar::isHighSurrogate(c))
            escape = !(i + 1 < text.size() && QChar::isLowSurrogate(text[i + 1].unicode()));
        else if (QChar::isLowSurrogate(c))
            escape = !(i > 0 && QChar::isHighSurrogate(text[i - 1].unicode()));
        else if (c == u'_' && escapeAt(text, i)) {
            // Only the underscore is replaced; the rest stays in the run, so "_x0041_" is written
            // "_x005F_x0041_", which decodeCellText turns back into "_x0041_".
            flush(i);
            out.append("_x005F_");
            start = i + 1;
            continue;
        }
        if (escape) {
            flush(i);
            appendHexEscape(out, c);
            start = i + 1;
        }
    }
    // The run after the last escaped character.
    flush(text.size());
}

// Empty text needs no attribute; otherwise a blank at either end, any tab or line feed, or two
// spaces in a row call for it.
bool XmlText::needsPreserve(QStringView text)
{
    if (text.isEmpty())
        return false;
    auto blank = [](QChar c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r'; };
    return blank(text.front()) || blank(text.back()) || text.contains(u'\n') ||
           text.contains(u'\t') || text.contains(QLatin1String("  "));
}

QString XmlText::decodeCellText(std::string_view utf8)
{
    QString text = QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
    // Without an underscore byte no sequence can exist.
    if (utf8.find('_') == std::string_view::npos)
        return text; // the common case, without a case-blind search
    // Everything before the first "_x" or "_X" is copied in one append.
    const qsizetype first = text.indexOf(QLatin1String("_x"), 0, Qt::CaseInsensitive);
    if (first < 0)
        return text;
    QString out;
    out.reserve(text.size());
    out.append(QStringView(text).left(first));
    // From there one unit at a time: each match consumes seven units, and anything else, such as
    // the underscore of "_x12_", is copied as it is.
    for (qsizetype i = first; i < text.size();) {
        char16_t c;
        if (escapeAt(text, i, &c)) {
            out.append(QChar(c));
            i += 7;
        } else {
            out.append(text[i]);
            ++i;
        }
    }
    return out;
}

} // namespace spreadsheet::xlsx
