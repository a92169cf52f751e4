/*
 * Builds cell values and converts between them and text. The factories keep numbers and booleans
 * in one double field, and texts and error codes in one string field; toText and operator== read
 * whichever field the kind selects. formatNumber writes a double with at most 15 significant
 * digits. scanNumber, parsePlainNumber and keepsAllDigits read typed numbers in Western or
 * Arabic-Indic digits, and fromTyped and criteriaEqual build on them.
 */
#include "spreadsheet/model/Value.h"

#include "spreadsheet/base/Error.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace spreadsheet {

Value Value::number(double n)
{
    Value v;
    v.m_kind = Kind::Number;
    v.m_number = (n == 0) ? 0.0 : n; // no negative zero in a cell
    return v;
}

Value Value::text(QString t)
{
    Value v;
    v.m_kind = Kind::Text;
    v.m_text = std::move(t);
    return v;
}

Value Value::boolean(bool b)
{
    Value v;
    v.m_kind = Kind::Boolean;
    // A boolean is kept as 1 or 0 in the number field.
    v.m_number = b ? 1 : 0;
    return v;
}

Value Value::error(QString code)
{
    Value v;
    v.m_kind = Kind::Error;
    v.m_text = std::move(code);
    return v;
}

Value Value::fromTyped(const QString &typed)
{
    if (typed.isEmpty())
        return {};
    // A number typed with more than 15 significant digits stays text, so none of its digits are
    // lost.
    if (const auto n = parsePlainNumber(typed); n && keepsAllDigits(typed))
        return number(*n);
    return text(typed);
}

QString Value::toText() const
{
    switch (m_kind) {
    case Kind::Empty:
        return {};
    case Kind::Number:
        return formatNumber(m_number);
    case Kind::Text:
        return m_text;
    case Kind::Boolean:
        return m_number != 0 ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    case Kind::Error:
        break;
    }
    // Reached only for an error value, which has no text form.
    throw RuntimeError(ErrorCode::TypeMismatch, m_text);
}

bool Value::operator==(const Value &other) const
{
    if (m_kind != other.m_kind)
        return false;
    switch (m_kind) {
    case Kind::Empty:
        return true;
    case Kind::Number:
    case Kind::Boolean:
        // Booleans compare through their 1 or 0.
        return m_number == other.m_number;
    case Kind::Text:
    case Kind::Error:
        return m_text == other.m_text;
    }
    return false;
}

QString formatNumber(double n)
{
    // Zero, NaN and the infinities are named directly; the digit extraction below needs a finite,
    // non-zero number.
    if (n == 0 || !std::isfinite(n))
        return std::isnan(n)
                   ? QStringLiteral("NaN")
                   : (n == 0 ? QStringLiteral("0")
                             : (n > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity")));
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.14e", n); // 15 significant digits, rounded once
    const char *p = buf;
    const bool negative = (*p == '-');
    if (negative)
        ++p;
    QByteArray digits;
    digits.reserve(15);
    // Collects the mantissa digits, skipping the decimal point, up to the exponent letter; p is
    // then left at 'e'.
    for (; *p && *p != 'e'; ++p) {
        if (*p >= '0' && *p <= '9')
            digits.append(*p);
    }
    const int exponent = std::atoi(p + 1);
    // Trailing zeros go: 1.50000000000000e+00 leaves the digits 15.
    while (digits.size() > 1 && digits.endsWith('0'))
        digits.chop(1);

    QByteArray out;
    if (negative)
        out.append('-');
    // Example: 1234.5 gives digits 12345 and exponent 3, so intDigits 4 and "1234.5"; 0.00012
    // gives exponent -4 and "0.00012"; 1e15 gives "1E+15".
    if (exponent >= 15 || exponent < -5) {
        out.append(digits[0]);
        if (digits.size() > 1) {
            out.append('.');
            out.append(digits.mid(1));
        }
        char e[16];
        std::snprintf(e, sizeof e, "E%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
        out.append(e);
    } else if (exponent < 0) {
        out.append("0.");
        out.append(QByteArray(-exponent - 1, '0'));
        out.append(digits);
    } else {
        const int intDigits = exponent + 1;
        // Integer zeros removed above are put back: 1200 gives digits 12, exponent 3, and "1200".
        if (digits.size() <= intDigits) {
            out.append(digits);
            out.append(QByteArray(intDigits - digits.size(), '0'));
        } else {
            out.append(digits.left(intDigits));
            out.append('.');
            out.append(digits.mid(intDigits));
        }
    }
    return QString::fromLatin1(out);
}

int digitValue(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= 0x0660 && u <= 0x0669)
        return u - 0x0660;
    if (u >= 0x06F0 && u <= 0x06F9)
        return u - 0x06F0;
    return -1;
}

namespace {

bool isDecimalPoint(QChar c)
{
    // The Arabic decimal separator counts as a point, as the header states.
    return c == u'.' || c.unicode() == 0x066B;
}

bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t';
}

// The plain number in `text` rewritten with Western digits and a full stop, or empty.
QByteArray normalisedNumber(QStringView text)
{
    const NumberScan scan = scanNumber(text);
    qsizetype end = scan.end;
    while (end < text.size() && isBlank(text[end]))
        ++end;
    // Only blanks may follow the number: " 12 " gives "12", while "12 kg" gives nothing.
    return end == text.size() ? scan.normalised : QByteArray();
}

} // namespace

NumberScan scanNumber(QStringView text)
{
    qsizetype i = 0;
    const qsizetype end = text.size();
    while (i < end && isBlank(text[i]))
        ++i;
    NumberScan scan;
    QByteArray &out = scan.normalised;
    out.reserve(end - i);
    // The sign is copied but does not count as a digit, so "-" alone scans as no number.
    if (i < end && (text[i] == u'+' || text[i] == u'-'))
        out.append(char(text[i++].unicode()));
    int mantissaDigits = 0;
    bool point = false;
    for (; i < end; ++i) {
        const int d = digitValue(text[i]);
        if (d >= 0) {
            out.append(char('0' + d));
            ++mantissaDigits;
        } else if (isDecimalPoint(text[i]) && !point) {
            point = true;
            out.append('.');
        } else {
            break;
        }
    }
    // "." alone has no digits and gives an empty scan with end 0.
    if (mantissaDigits == 0)
        return {};
    scan.end = i;
    // The exponent belongs to the number only when digits follow it.
    if (i < end && (text[i] == u'e' || text[i] == u'E')) {
        qsizetype j = i + 1;
        QByteArray exponent("e");
        if (j < end && (text[j] == u'+' || text[j] == u'-'))
            exponent.append(char(text[j++].unicode()));
        const qsizetype digitsFrom = j;
        for (; j < end && digitValue(text[j]) >= 0; ++j)
            exponent.append(char('0' + digitValue(text[j])));
        // For "2e" or "2e+", end stays after the 2 and the letter is left unread.
        if (j > digitsFrom) {
            out.append(exponent);
            scan.end = j;
        }
    }
    return scan;
}

std::optional<double> parsePlainNumber(QStringView text)
{
    const QByteArray n = normalisedNumber(text);
    if (n.isEmpty())
        return std::nullopt;
    char *endp = nullptr;
    const double v = std::strtod(n.constData(), &endp);
    // Numbers too large for a double, such as one with an exponent of 400, are refused rather than
    // made infinite.
    if (!std::isfinite(v))
        return std::nullopt;
    if (v == 0) {
        // an underflow to zero is not the typed number
        for (char c : n) {
            if (c == 'e')
                break;
            if (c >= '1' && c <= '9')
                return std::nullopt;
        }
    }
    // Turns -0 into 0, as number() does.
    return v == 0 ? 0.0 : v;
}

bool keepsAllDigits(QStringView text)
{
    const QByteArray n = normalisedNumber(text);
    int first = -1, last = -1, count = 0;
    // Counts the mantissa digits, zeros included, and the positions of the first and last non-zero
    // ones, since leading and trailing zeros are not significant. Example: "0.00123400" gives
    // first 3 and last 6, so 4 significant digits.
    for (int i = 0; i < n.size() && n[i] != 'e'; ++i) {
        if (n[i] >= '0' && n[i] <= '9') {
            if (n[i] != '0') {
                if (first < 0)
                    first = count;
                last = count;
            }
            ++count;
        }
    }
    // All zeros, or no number at all, counts as keeping its digits.
    return first < 0 || last - first + 1 <= 15;
}

bool criteriaEqual(const Value &a, const Value &b)
{
    using K = Value::Kind;
    if (a.kind() == K::Number && b.kind() == K::Number)
        return a.asNumber() == b.asNumber();
    // A number matches a text only when the text parses as a plain number of the same value: 5
    // equals " 5 " and "5.0".
    if (a.kind() == K::Number && b.kind() == K::Text) {
        const auto n = parsePlainNumber(b.asText());
        return n && *n == a.asNumber();
    }
    if (a.kind() == K::Text && b.kind() == K::Number)
        return criteriaEqual(b, a);
    if (a.kind() == K::Text && b.kind() == K::Text)
        return a.asText().toCaseFolded() == b.asText().toCaseFolded();
    if (a.kind() == K::Boolean && b.kind() == K::Boolean)
        return a.asBoolean() == b.asBoolean();
    // Every other pairing, including any empty or error value, is unequal.
    return false;
}

} // namespace spreadsheet
