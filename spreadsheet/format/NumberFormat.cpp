/*
 * Parses a spreadsheet number format code into at most three sections and renders numbers through
 * them. The constructor cuts the code at its unquoted semicolons and parseSection turns each piece
 * into tokens (literals, digit placeholders, decimal point, exponent, date and time fields,
 * General, text) plus flags for percent, thousands scaling, grouping, colour and date, time or
 * elapsed content. sectionFor picks a section by the value's sign; render sends date and time
 * sections to dateTimeText for a plain ISO-like text or to dateTimeLayout for the code's own
 * layout, and other sections to numberText, which rounds through a 15-digit Decimal and fills the
 * placeholders. entry derives from the first section the shape in which dates are typed.
 */
#include "spreadsheet/format/NumberFormat.h"

#include "spreadsheet/model/Value.h"

#include <QDate>
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <tuple>
#include <utility>

namespace spreadsheet {

namespace {

bool isPlaceholder(QChar c)
{
    return c == u'0' || c == u'#' || c == u'?';
}

// The code cut at the semicolons that are not quoted, escaped or in brackets.
QStringList splitSections(const QString &code)
{
    // The quoted, bracket and escape states only change how a semicolon is treated; every
    // character is kept in the section text.
    QStringList sections;
    QString current;
    bool quoted = false, bracket = false;
    for (qsizetype i = 0; i < code.size(); ++i) {
        const QChar c = code[i];
        if (!quoted && !bracket && c == u';') {
            sections << current;
            current.clear();
            continue;
        }
        current += c;
        if (quoted) {
            quoted = c != u'"';
        } else if (bracket) {
            bracket = c != u']';
        } else if (c == u'"') {
            quoted = true;
        } else if (c == u'[') {
            bracket = true;
        } else if ((c == u'\\' || c == u'_' || c == u'*') && i + 1 < code.size()) {
            current += code[++i];
        }
    }
    sections << current;
    return sections;
}

// A number as its 15 significant digits, the way a spreadsheet keeps what it shows: 0.1 + 0.2
// is 0.3 and 2.675 rounds up.
struct Decimal
{
    QByteArray digits = "0";
    int point = 1; // how many digits stand before the decimal point; may be <= 0
};

// "%.14e" writes 15 significant digits, e.g. 0.1 + 0.2 prints as 3.00000000000000e-01: digits
// "300000000000000", exponent -1, so point 0. 2.675 gives digits "267500000000000" with point 1.
Decimal decimalOf(double magnitude)
{
    Decimal d;
    if (magnitude == 0)
        return d;
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%.14e", magnitude);
    d.digits.clear();
    const char *p = buffer;
    for (; *p && *p != 'e'; ++p) {
        if (*p >= '0' && *p <= '9')
            d.digits.append(*p);
    }
    // The exponent follows the 'e'; one more than it is the count of digits before the decimal
    // point.
    d.point = std::atoi(p + 1) + 1;
    return d;
}

// The integer digits (no leading zeros, empty for zero) and exactly `decimals` fraction digits,
// rounded half away from zero.
std::pair<QByteArray, QByteArray> rounded(const Decimal &d, int decimals)
{
    QByteArray digits = d.digits;
    int point = d.point;
    // keep is how many digits stay; e.g. 2.675 to 2 decimals keeps 3, the fourth digit is 5, so
    // "267" rounds up to "268": integer "2", fraction "68".
    const int keep = point + decimals;
    // No kept digit reaches the number, e.g. 0.0004 to 2 decimals (point -3, keep -1); the result
    // is integer empty and fraction "00".
    if (keep < 0) {
        digits.clear();
        point = -decimals;
    } else if (keep < digits.size()) {
        const bool up = digits[keep] >= '5';
        digits.truncate(keep);
        if (up) {
            int i = keep - 1;
            // Carrying through nines: 9.996 to 2 decimals turns "999" into "000", then a leading 1
            // is added and point grows to 2, giving integer "10" and fraction "00".
            while (i >= 0 && digits[i] == '9')
                digits[i--] = '0';
            if (i >= 0) {
                ++digits[i];
            } else {
                digits.prepend('1');
                ++point;
            }
        }
    } else {
        // Fewer digits than asked for are padded with zeros, so the fraction always has exactly
        // `decimals` digits.
        digits.append(QByteArray(keep - digits.size(), '0'));
    }
    // A negative point means zeros between the decimal point and the digits; e.g. 0.006 to 2
    // decimals rounds to "1" with point -1 and becomes fraction "01".
    if (point < 0) {
        digits.prepend(QByteArray(-point, '0'));
        point = 0;
    }
    QByteArray integer = digits.left(point);
    qsizetype zeros = 0;
    while (zeros < integer.size() && integer[zeros] == '0')
        ++zeros;
    return {integer.mid(zeros), digits.mid(point)};
}

int floorDiv(int a, int b)
{
    // Rounds toward negative infinity where C++ division truncates: floorDiv(-1, 3) is -1, not 0.
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}

QString twoDigits(qint64 n)
{
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

QString padded(qint64 n, qsizetype width)
{
    return QStringLiteral("%1").arg(n, int(width), 10, QLatin1Char('0'));
}

// The eight colours a code can name, as 0xAARRGGBB.
quint32 colourNamed(const QString &folded)
{
    // Names must already be lower case; anything else, including conditions, gives 0, which the
    // caller treats as no colour.
    static const std::pair<QLatin1StringView, quint32> named[] = {
        {QLatin1StringView("black"), 0xFF000000},   {QLatin1StringView("blue"), 0xFF0000FF},
        {QLatin1StringView("cyan"), 0xFF00FFFF},    {QLatin1StringView("green"), 0xFF00FF00},
        {QLatin1StringView("magenta"), 0xFFFF00FF}, {QLatin1StringView("red"), 0xFFFF0000},
        {QLatin1StringView("white"), 0xFFFFFFFF},   {QLatin1StringView("yellow"), 0xFFFFFF00},
    };
    for (const auto &[name, argb] : named) {
        if (folded == name)
            return argb;
    }
    return 0;
}

const char *const kMonths[] = {"January",   "February", "March",    "April",
                               "May",       "June",     "July",     "August",
                               "September", "October",  "November", "December"};
const char *const kWeekdays[] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                 "Thursday", "Friday", "Saturday"};

// The calendar day of a serial day number, with the weekday (0 for Sunday); false past 9999.
struct CalendarDay
{
    // These values stand for the 1900 count's day 0, a Saturday.
    int year = 1900, month = 1, day = 0, weekday = 6;
};

bool calendarDay(qint64 serial, NumberFormat::DateSystem system, CalendarDay &out)
{
    if (system == NumberFormat::DateSystem::From1904) {
        const QDate d = QDate(1904, 1, 1).addDays(serial);
        // Qt numbers Monday 1 to Sunday 7; % 7 turns Sunday into 0 as kWeekdays expects.
        out = {d.year(), d.month(), d.day(), d.dayOfWeek() % 7};
        return d.year() <= 9999;
    }
    // Day 1 was a Sunday by the 1900 count, which has a 29 February 1900 to make up for it.
    out.weekday = int((serial + 6) % 7);
    // Serials 0 and 60 have no QDate, so they are filled in by hand.
    if (serial == 0) {
        out.year = 1900, out.month = 1, out.day = 0;
        return true;
    }
    if (serial == 60) {
        out.year = 1900, out.month = 2, out.day = 29;
        return true;
    }
    const QDate d = QDate(1899, 12, serial < 60 ? 31 : 30).addDays(serial);
    out.year = d.year(), out.month = d.month(), out.day = d.day();
    return d.year() <= 9999;
}

} // namespace

NumberFormat::NumberFormat(const QString &code) : m_code(code)
{
    if (code.isEmpty())
        return; // as General
    const QStringList parts = splitSections(code);
    for (const QString &part : parts)
        m_sections.push_back(parseSection(part));
    // A last section holding @ is for texts; numbers never use it.
    if (m_sections.size() > 1 && m_sections.back().text)
        m_sections.pop_back();
    if (m_sections.size() == 1 && m_sections.front().text)
        m_sections.clear(); // "@": numbers show as General
    // Only positive, negative and zero sections matter; a fourth section that is not text is
    // dropped.
    if (m_sections.size() > 3)
        m_sections.resize(3);
}

NumberFormat::Section NumberFormat::parseSection(const QString &code)
{
    Section s;
    Token::Part part = Token::Part::Integer;
    // Date and time letters in order, upper case for elapsed time: a month and a minute are
    // both "m", told apart by their neighbours.
    QByteArray letters;
    // letters and fields run in step: letters[k] is the letter of the token at
    // s.tokens[fields[k]], whose unit is set after the scan.
    std::vector<std::size_t> fields; // the token of each letter
    auto field = [&](QByteArray::value_type letter, const QString &text) {
        letters.append(letter);
        fields.push_back(s.tokens.size());
        s.tokens.push_back({Token::Kind::DateTime, text});
    };
    auto literal = [&s](const QString &text) {
        if (!s.tokens.empty() && s.tokens.back().kind == Token::Kind::Literal)
            s.tokens.back().text += text;
        else
            s.tokens.push_back({Token::Kind::Literal, text});
    };
    const qsizetype n = code.size();
    for (qsizetype i = 0; i < n;) {
        const QChar c = code[i];
        const QChar lower = c.toLower();
        if (c == u'"') {
            // An unclosed quote runs to the end of the code.
            qsizetype end = code.indexOf(u'"', i + 1);
            if (end < 0)
                end = n;
            literal(code.mid(i + 1, end - i - 1));
            i = end + 1;
        } else if (c == u'\\' && i + 1 < n) {
            literal(code.mid(i + 1, 1));
            i += 2;
        } else if (c == u'_' && i + 1 < n) {
            literal(QStringLiteral(" ")); // the width of the next character
            i += 2;
        } else if (c == u'*' && i + 1 < n) {
            i += 2; // filling the column width means nothing outside a grid
        } else if (c == u'[') {
            qsizetype end = code.indexOf(u']', i + 1);
            if (end < 0)
                end = n;
            const QString inside = code.mid(i + 1, end - i - 1);
            const QString folded = inside.toLower();
            if (inside.startsWith(u'$')) {
                // Only the text between $ and the first '-' is shown: "€" for [$€-407], nothing
                // for [$-409].
                literal(inside.mid(1).section(u'-', 0, 0)); // currency [$€-407]; locale [$-409]
            } else if (!folded.isEmpty() && (folded.count(u'h') == folded.size() ||
                                             folded.count(u'm') == folded.size() ||
                                             folded.count(u's') == folded.size())) {
                field(char(folded[0].toUpper().unicode()), folded);
            } else if (const quint32 named = colourNamed(folded)) {
                s.colour = named;
            }
            // Conditions change nothing in the text.
            i = end + 1;
        } else if (code.mid(i, 7).compare(QLatin1String("General"), Qt::CaseInsensitive) == 0) {
            s.tokens.push_back({Token::Kind::General, {}});
            i += 7;
        } else if (code.mid(i, 5).compare(QLatin1String("AM/PM"), Qt::CaseInsensitive) == 0 ||
                   code.mid(i, 3).compare(QLatin1String("A/P"), Qt::CaseInsensitive) == 0) {
            // The character after the A tells the two apart: '/' means A/P, three characters;
            // otherwise AM/PM, five.
            const qsizetype length = code[i + 1] == u'/' ? 3 : 5;
            s.time = true;
            s.tokens.push_back({Token::Kind::DateTime, code.mid(i, length)});
            s.tokens.back().unit = 'a';
            i += length;
        } else if (isPlaceholder(c)) {
            Token t{Token::Kind::Digit, {}, char(c.unicode()), part};
            s.tokens.push_back(t);
            ++i;
        } else if (c == u'.' && part == Token::Part::Integer) {
            s.tokens.push_back({Token::Kind::Point, {}});
            part = Token::Part::Fraction;
            ++i;
        } else if (c == u',' && !s.tokens.empty() && s.tokens.back().kind == Token::Kind::Digit &&
                   s.tokens.back().part != Token::Part::Exponent) {
            // A run of commas after a digit placeholder: followed by an integer placeholder, as in
            // "#,##0", it turns on grouping; otherwise each comma divides by a thousand, so
            // "0.0,," counts 2.
            qsizetype end = i;
            while (end < n && code[end] == u',')
                ++end;
            if (part == Token::Part::Integer && end < n && isPlaceholder(code[end]))
                s.grouping = true;
            else
                s.thousands += int(end - i);
            i = end;
        } else if (c == u'%') {
            // Each % multiplies by 100 in numberText and is also shown where it stands.
            ++s.percent;
            literal(QStringLiteral("%"));
            ++i;
        } else if (lower == u'e' && i + 1 < n && (code[i + 1] == u'+' || code[i + 1] == u'-')) {
            s.tokens.push_back({Token::Kind::Exponent, code.mid(i, 2)});
            part = Token::Part::Exponent;
            i += 2;
        } else if (lower == u'y' || lower == u'm' || lower == u'd' || lower == u'h' ||
                   lower == u's') {
            // A run of one letter in any case is one field, e.g. "yyyy" gives 'y' with text
            // "yyyy"; its width picks the form shown.
            qsizetype end = i;
            while (end < n && code[end].toLower() == lower)
                ++end;
            field(char(lower.unicode()), code.mid(i, end - i));
            i = end;
        } else if (c == u'@') {
            s.text = true;
            s.tokens.push_back({Token::Kind::Text, {}});
            ++i;
        } else {
            // A slash between a digit placeholder and a placeholder or digit, as in "# ?/?", marks
            // a fraction format, which render shows through formatNumber.
            if (c == u'/' && !s.tokens.empty() && s.tokens.back().kind == Token::Kind::Digit &&
                i + 1 < n && (isPlaceholder(code[i + 1]) || code[i + 1].isDigit()))
                s.fraction = true;
            literal(QString(c));
            ++i;
        }
    }
    // An m is a minute when the letter before it is an hour or the one after it a second, counting
    // only date and time letters: "h:mm" and "mm:ss" give minutes, "d/m/yy" a month 'M'.
    for (qsizetype k = 0; k < letters.size(); ++k) {
        char unit = letters[k];
        switch (letters[k]) {
        case 'y':
        case 'd':
            s.date = true;
            break;
        case 'm': {
            const bool afterHour = k > 0 && (letters[k - 1] == 'h' || letters[k - 1] == 'H');
            const bool beforeSecond =
                k + 1 < letters.size() && (letters[k + 1] == 's' || letters[k + 1] == 'S');
            if (afterHour || beforeSecond) {
                s.time = true;
            } else {
                s.date = true;
                unit = 'M';
            }
            break;
        }
        case 'h':
        case 's':
            s.time = true;
            break;
        default: // H, M, S: elapsed
            s.elapsed = true;
            // Elapsed minutes become 'N' so that they do not clash with the month's 'M'.
            if (unit == 'M')
                unit = 'N';
            break;
        }
        s.tokens[fields[std::size_t(k)]].unit = unit;
    }
    return s;
}

const NumberFormat::Section *NumberFormat::sectionFor(double value, bool &minus) const
{
    minus = false;
    // Infinite or NaN values, and a code with no number sections, get no section, so callers fall
    // back to General.
    if (!std::isfinite(value) || m_sections.empty())
        return nullptr;
    // One section serves every number, a minus before negatives; with more, negatives take the
    // second without a minus of ours, and zero the third when there is one.
    std::size_t index = 0;
    if (value < 0) {
        if (m_sections.size() >= 2)
            index = 1;
        else
            minus = true;
    } else if (value == 0 && m_sections.size() >= 3) {
        index = 2;
    }
    return &m_sections[index];
}

QString NumberFormat::render(double value, DateSystem system, bool laidOut) const
{
    bool minus = false;
    const Section *section = sectionFor(value, minus);
    // Non-finite values and codes without number sections fall back to formatNumber.
    if (!section)
        return formatNumber(value);
    if (section->isDateTime())
        return laidOut ? dateTimeLayout(*section, value, system)
                       : dateTimeText(*section, value, system);
    if (section->fraction)
        return formatNumber(value);
    // The section gets the magnitude; its sign comes only from the minus that sectionFor asks for
    // with a single section.
    const QString shown = numberText(*section, std::fabs(value));
    return minus ? u'-' + shown : shown;
}

QString NumberFormat::text(double value, DateSystem system) const
{
    return render(value, system, false);
}

QString NumberFormat::displayText(double value, DateSystem system) const
{
    return render(value, system, true);
}

quint32 NumberFormat::colour(double value) const
{
    bool minus = false;
    const Section *section = sectionFor(value, minus);
    // 0 where there is no section or the section names no colour.
    return section ? section->colour : 0;
}

std::optional<NumberFormat::Entry> NumberFormat::entry() const
{
    if (m_sections.empty())
        return std::nullopt;
    const Section &section = m_sections.front();
    // Only the first section counts; elapsed formats such as [h]:mm are not typed as dates.
    if (!section.isDateTime() || section.elapsed)
        return std::nullopt;
    Entry entry;
    entry.date = section.date;
    entry.time = section.time;
    QByteArray order;
    QString after; // the literal after the first day, month or year
    // The loop keeps the first day, month and year fields in order with their digit counts, and
    // the first separator after the first of them; e.g. "dd/mm/yyyy" gives order "dMy", two digits
    // each and separator '/'.
    for (const Token &t : section.tokens) {
        entry.seconds = entry.seconds || t.unit == 's';
        // ddd and dddd name the weekday, which nobody types into a date
        const bool weekday = t.unit == 'd' && t.text.size() > 2;
        if ((t.unit == 'y' || t.unit == 'M' || t.unit == 'd') && !weekday) {
            if (!order.contains(t.unit)) {
                order.append(t.unit);
                if (t.unit == 'd')
                    entry.dayDigits = t.text.size() == 1 ? 1 : 2;
                else if (t.unit == 'M')
                    entry.monthDigits = t.text.size() == 1 ? 1 : 2;
            }
        } else if (order.size() == 1 && after.isEmpty()) {
            // a full stop reads as a decimal point to the parser
            if (t.kind == Token::Kind::Literal)
                after = t.text.trimmed();
            else if (t.kind == Token::Kind::Point)
                after = QStringLiteral(".");
        }
    }
    // With fewer than three fields, such as "mmm yyyy" or a time alone, the entry keeps its
    // default order and uses two digits.
    if (order.size() == 3)
        entry.order = order;
    else
        entry.dayDigits = entry.monthDigits = 2; // ISO
    // So "d.m.yyyy" gives '.', from the point token; other formats not in year, month, day order
    // use '/', and a year-first order from fewer than three fields uses '-'.
    if (!after.isEmpty() && QStringLiteral("/-.").contains(after.front()))
        entry.separator = after.front();
    else if (entry.order != "yMd")
        entry.separator = u'/';
    if (entry.order == "yMd" && order.size() < 3)
        entry.separator = u'-';
    return entry;
}

QString NumberFormat::numberText(const Section &section, double magnitude)
{
    QByteArray integerPlaceholders, fractionPlaceholders;
    int exponentZeros = 0;
    bool exponent = false;
    // The first pass only counts placeholders per part; the exponent's '0' placeholders set its
    // minimum number of digits.
    for (const Token &t : section.tokens) {
        if (t.kind == Token::Kind::Exponent)
            exponent = true;
        if (t.kind != Token::Kind::Digit)
            continue;
        if (t.part == Token::Part::Integer)
            integerPlaceholders.append(t.placeholder);
        else if (t.part == Token::Part::Fraction)
            fractionPlaceholders.append(t.placeholder);
        else if (t.placeholder == '0')
            ++exponentZeros;
    }
    const int integerCount = int(integerPlaceholders.size());
    const int decimals = int(fractionPlaceholders.size());

    Decimal d = decimalOf(magnitude);
    // Percent moves the point two places right and each scaling comma three places left: 0.125
    // under "0%" gets point 2, rounds to "13" and shows 13%; 1234567 under "0.0,," shows 1.2.
    if (magnitude != 0)
        d.point += 2 * section.percent - 3 * section.thousands;
    QByteArray integer, fraction;
    int power = 0;
    // The power is the exponent shown, chosen so the mantissa has the right number of integer
    // digits; e.g. 12345 under "0.00E+00" has first 4 and power 4, giving 1.23E+04.
    if (exponent && magnitude != 0) {
        // "##0.0E+0" keeps the power a multiple of the integer places; "0.00E+00" shows one digit.
        const bool engineering = integerCount > 1 && integerPlaceholders.contains('#');
        const int step = engineering ? integerCount : 1;
        const int shown = engineering ? step : std::max(1, integerCount);
        const int first = d.point - 1;
        // Under "##0.0E+0", 12345 has step 3 and floorDiv(4, 3) * 3 gives power 3, so it shows
        // 12.3E+3.
        power = engineering ? floorDiv(first, step) * step : first - (shown - 1);
        for (;;) {
            Decimal mantissa = d;
            mantissa.point -= power;
            std::tie(integer, fraction) = rounded(mantissa, decimals);
            // Rounding may add a digit, e.g. 9.996 under "0.00E+00" rounds to "10.00"; the power
            // then grows by a step and the mantissa is rounded again, giving 1.00E+01.
            if (integer.size() <= shown)
                break;
            power += step; // 9.999 rounded to 10.00
        }
    } else {
        std::tie(integer, fraction) = rounded(d, decimals);
    }

    // Integer digits fill the placeholders from the right; the leftmost takes any left over.
    std::vector<QString> integerText(integerPlaceholders.size());
    // Under "0000" 42 shows 0042; under "#,##0" 1234567 fills "4567" into the four slots and
    // prepends "123" to the first, so slot 0 holds "1234".
    for (int k = 0; k < integerCount; ++k) {
        const int at = integerCount - 1 - k;
        if (k < integer.size())
            integerText[at] = QChar::fromLatin1(integer[integer.size() - 1 - k]);
        else if (integerPlaceholders[at] == '0')
            integerText[at] = QStringLiteral("0");
        else if (integerPlaceholders[at] == '?')
            integerText[at] = QStringLiteral(" ");
    }
    if (integerCount > 0 && integer.size() > integerCount)
        integerText[0].prepend(QString::fromLatin1(integer.left(integer.size() - integerCount)));
    // Grouping walks all slots from the right and counts digits only, so blanks from ? are
    // skipped: slots "1234","5","6","7" become 1,234,567.
    if (section.grouping) {
        int seen = 0;
        for (int at = integerCount - 1; at >= 0; --at) {
            QString grouped;
            const QString &plain = integerText[at];
            for (qsizetype j = plain.size() - 1; j >= 0; --j) {
                if (plain[j].isDigit()) {
                    if (seen > 0 && seen % 3 == 0)
                        grouped.prepend(u',');
                    ++seen;
                }
                grouped.prepend(plain[j]);
            }
            integerText[at] = grouped;
        }
    }

    // Fraction digits fill from the left; trailing zeros leave # and turn ? into a blank.
    std::vector<QString> fractionText(fractionPlaceholders.size());
    bool trailing = true;
    // So 1.5 under "0.0#" rounds to fraction "50"; the trailing 0 under # is dropped and it shows
    // 1.5.
    for (int at = decimals - 1; at >= 0; --at) {
        const char digit = fraction[at];
        const char placeholder = fractionPlaceholders[at];
        if (trailing && digit == '0' && placeholder != '0') {
            fractionText[at] = placeholder == '?' ? QStringLiteral(" ") : QString();
            continue;
        }
        trailing = false;
        fractionText[at] = QChar::fromLatin1(digit);
    }

    QString exponentDigits = QString::number(std::abs(power));
    // Zero placeholders set the minimum width: power 4 under "E+00" gives "04".
    if (exponentDigits.size() < exponentZeros)
        exponentDigits.prepend(QString(exponentZeros - exponentDigits.size(), u'0'));

    QString out;
    int integerAt = 0, fractionAt = 0;
    bool exponentDone = false;
    for (const Token &t : section.tokens) {
        switch (t.kind) {
        case Token::Kind::Literal:
            out += t.text;
            break;
        case Token::Kind::Digit:
            if (t.part == Token::Part::Integer) {
                out += integerText[integerAt++];
            } else if (t.part == Token::Part::Fraction) {
                out += fractionText[fractionAt++];
            } else if (!exponentDone) {
                out += exponentDigits;
                exponentDone = true;
            }
            break;
        case Token::Kind::Point:
            // With no integer placeholders the integer digits go before the point: 3.14159 under
            // ".00" shows 3.14, and 0.5 shows .50 since its integer part is empty.
            if (integerCount == 0)
                out += QString::fromLatin1(integer);
            out += u'.';
            break;
        case Token::Kind::Exponent:
            // A negative power always shows '-'; a positive one shows '+' only for E+.
            out += t.text[0];
            if (power < 0)
                out += u'-';
            else if (t.text[1] == u'+')
                out += u'+';
            break;
        case Token::Kind::General:
        case Token::Kind::Text:
            // General or @ inside a number section shows the magnitude in General form; the sign
            // comes from render.
            out += formatNumber(magnitude);
            break;
        case Token::Kind::DateTime:
            break;
        }
    }
    return out;
}

QString NumberFormat::dateTimeText(const Section &section, double value, DateSystem system)
{
    // A spreadsheet shows no date before its first day; past the year 9999 neither.
    if (value < 0 || value >= 1e7)
        return formatNumber(value);
    const double wholeDays = std::floor(value);
    qint64 day = qint64(wholeDays);
    // Rounding to whole seconds may reach 86400, which carries into the next day.
    qint64 seconds = std::llround((value - wholeDays) * 86400);
    if (seconds >= 86400) {
        ++day;
        seconds -= 86400;
    }
    const QString clock = twoDigits(seconds / 3600 % 24) + u':' + twoDigits(seconds / 60 % 60) +
                          u':' + twoDigits(seconds % 60);
    if (section.elapsed)
        return twoDigits(day * 24 + seconds / 3600) + clock.mid(2);

    QString date;
    if (section.date) {
        QDate d;
        // Day 0 and day 60 of the 1900 count have no QDate and are written out; the 1904 count
        // needs neither.
        if (system == DateSystem::From1904)
            d = QDate(1904, 1, 1).addDays(day);
        else if (day == 0)
            date = QStringLiteral("1900-01-00");
        else if (day == 60)
            date = QStringLiteral("1900-02-29"); // the leap day 1900 never had
        else
            d = QDate(1899, 12, day < 60 ? 31 : 30).addDays(day);
        if (date.isEmpty()) {
            if (d.year() > 9999)
                return formatNumber(value);
            date = d.toString(Qt::ISODate);
        }
    }
    if (!section.time)
        return date;
    // A time-only section shows just the clock, a date and time section joins the two with T.
    return date.isEmpty() ? clock : date + u'T' + clock;
}

QString NumberFormat::dateTimeLayout(const Section &section, double value, DateSystem system)
{
    if (value < 0 || value >= 1e7)
        return formatNumber(value);
    // Fractions of a second as the code asks for them (ss.00), up to milliseconds.
    int decimals = 0;
    for (const Token &t : section.tokens)
        decimals += t.kind == Token::Kind::Digit && t.part == Token::Part::Fraction;
    decimals = std::min(decimals, 3);
    qint64 scale = 1;
    for (int k = 0; k < decimals; ++k)
        scale *= 10;
    const double wholeDays = std::floor(value);
    qint64 day = qint64(wholeDays);
    // ticks count 1/scale seconds, e.g. 30.25 seconds under "ss.00" gives scale 100, ticks 3025,
    // seconds 30, subsecond "25".
    qint64 ticks = std::llround((value - wholeDays) * 86400.0 * double(scale));
    if (ticks >= 86400 * scale) {
        ++day;
        ticks -= 86400 * scale;
    }
    const qint64 seconds = ticks / scale;
    const QString subsecond = padded(ticks % scale, decimals);
    CalendarDay date;
    // The calendar day is only worked out for sections with date fields; otherwise date keeps its
    // defaults.
    if (section.date && !calendarDay(day, system, date))
        return formatNumber(value);
    const qint64 hour = seconds / 3600;
    bool twelveHours = false;
    // Any AM/PM or A/P token switches hours to the 12-hour clock.
    for (const Token &t : section.tokens)
        twelveHours = twelveHours || t.unit == 'a';

    QString out;
    qsizetype fractionAt = 0;
    for (const Token &t : section.tokens) {
        const qsizetype width = t.text.size();
        switch (t.kind) {
        case Token::Kind::Literal:
            out += t.text;
            break;
        case Token::Kind::Point:
            out += u'.';
            break;
        case Token::Kind::Digit:
            // Fraction placeholders past the third get no digit.
            if (t.part == Token::Part::Fraction && fractionAt < subsecond.size())
                out += subsecond[fractionAt++];
            break;
        case Token::Kind::DateTime:
            switch (t.unit) {
            case 'y':
                // Widths of one or two show the last two digits of the year; longer widths show
                // all four.
                out += width <= 2 ? twoDigits(date.year % 100) : padded(date.year, 4);
                break;
            case 'M':
                // Widths one and two give the number, three the short name, five the initial, and
                // four or more than five the full name.
                if (width <= 2)
                    out += padded(date.month, width);
                else if (width == 3)
                    out += QLatin1StringView(kMonths[date.month - 1]).left(3);
                else if (width == 5)
                    out += QLatin1Char(kMonths[date.month - 1][0]);
                else
                    out += QLatin1StringView(kMonths[date.month - 1]);
                break;
            case 'd':
                // Widths one and two give the day of the month, three the short weekday name, four
                // or more the full name.
                if (width <= 2)
                    out += padded(date.day, width);
                else if (width == 3)
                    out += QLatin1StringView(kWeekdays[date.weekday]).left(3);
                else
                    out += QLatin1StringView(kWeekdays[date.weekday]);
                break;
            case 'h': {
                qint64 shown = hour;
                if (twelveHours)
                    shown = hour % 12 == 0 ? 12 : hour % 12;
                out += padded(shown, std::min<qsizetype>(width, 2));
                break;
            }
            case 'm':
                out += padded(seconds / 60 % 60, std::min<qsizetype>(width, 2));
                break;
            case 's':
                out += padded(seconds % 60, std::min<qsizetype>(width, 2));
                break;
            case 'H':
                // Elapsed fields count from day 0 and are padded to the width of their bracket
                // text, so [h] under 1.5 shows 36.
                out += padded(day * 24 + hour, width);
                break;
            case 'N':
                out += padded(day * 1440 + seconds / 60, width);
                break;
            case 'S':
                out += padded(day * 86400 + seconds, width);
                break;
            case 'a':
                // The part before the slash is used before noon and the part after it from noon
                // on, in the case written: AM/PM or A/P.
                out += t.text.section(u'/', hour < 12 ? 0 : 1, hour < 12 ? 0 : 1);
                break;
            default:
                break;
            }
            break;
        default:
            break;
        }
    }
    return out;
}

} // namespace spreadsheet
