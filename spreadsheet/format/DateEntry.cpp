/*
 * Converts between a date or time cell's serial value and the text a user edits, in the shape a
 * NumberFormat::Entry gives. text splits the value into whole days and seconds rounded to the
 * nearest second, turns the day into a calendar date through dayOf and writes the fields in the
 * entry's order. value splits typed text into at most a date and a clock, reads them through
 * typedDay and typedSeconds, and turns the date back into a serial through serialOf. serialOf
 * undoes dayOf for every day dayOf accepts.
 */
#include "spreadsheet/format/DateEntry.h"

#include <QDate>
#include <QRegularExpression>
#include <QStringList>
#include <cmath>

namespace spreadsheet {

namespace {

QString digits(qint64 n, int width)
{
    return QStringLiteral("%1").arg(n, width, 10, QLatin1Char('0'));
}

// The calendar day of a serial day; invalid where no calendar day answers it.
QDate dayOf(qint64 serial, NumberFormat::DateSystem system)
{
    // The 1904 count starts at serial 0 on 1 January 1904, so serial 1 is 2 January 1904.
    if (system == NumberFormat::DateSystem::From1904)
        return serial >= 0 ? QDate(1904, 1, 1).addDays(serial) : QDate();
    // The 1900 count has a day 0 and a 29 February 1900 that the calendar never had.
    if (serial <= 0 || serial == 60)
        return {};
    // Before the false leap day the count runs from 31 December 1899 (serial 1 is 1 January 1900,
    // serial 59 is 28 February); after it, from 30 December 1899 (serial 61 is 1 March 1900).
    return QDate(1899, 12, serial < 60 ? 31 : 30).addDays(serial);
}

// A day before either count's first day gives none; 28 February 1900 gives 59 and 1 March 1900
// gives 61, so serial 60 is never produced.
std::optional<qint64> serialOf(QDate date, NumberFormat::DateSystem system)
{
    if (system == NumberFormat::DateSystem::From1904) {
        const qint64 days = QDate(1904, 1, 1).daysTo(date);
        return days >= 0 ? std::optional(days) : std::nullopt;
    }
    if (date < QDate(1900, 1, 1))
        return std::nullopt;
    return date < QDate(1900, 3, 1) ? QDate(1899, 12, 31).daysTo(date)
                                    : QDate(1899, 12, 30).daysTo(date);
}

std::optional<QDate> typedDay(const NumberFormat::Entry &entry, const QString &text)
{
    // Three runs of digits with one separator that the backreference repeats, so 2026-01/15 does
    // not match.
    static const QRegularExpression shape(
        QStringLiteral("^(\\d{1,4})([-/.])(\\d{1,2})\\2(\\d{1,4})$"));
    const QRegularExpressionMatch m = shape.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    const QString fields[3] = {m.captured(1), m.captured(3), m.captured(4)};
    // A four-digit first field forces year, month, day; otherwise the fields are read in the
    // entry's order.
    const QByteArray order = fields[0].size() == 4 ? QByteArray("yMd") : entry.order;
    int year = 0, month = 0, day = 0;
    for (int i = 0; i < 3; ++i) {
        const int n = fields[i].toInt();
        switch (order[i]) {
        case 'y':
            // two digits as spreadsheet programs read them: 00 to 29 this century
            year = fields[i].size() > 2 ? n : n + (n < 30 ? 2000 : 1900);
            break;
        case 'M':
            month = n;
            break;
        default:
            day = n;
            break;
        }
    }
    // QDate refuses days that do not exist, such as 31/02/2026, so they give none instead of
    // rolling over.
    const QDate date(year, month, day);
    return date.isValid() ? std::optional(date) : std::nullopt;
}

std::optional<int> typedSeconds(const QString &text)
{
    static const QRegularExpression shape(
        QStringLiteral("^(\\d{1,2}):(\\d{1,2})(?::(\\d{1,2}))?$"));
    const QRegularExpressionMatch m = shape.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    // The seconds group may be absent; its empty capture converts to 0.
    const int hours = m.captured(1).toInt(), minutes = m.captured(2).toInt(),
              seconds = m.captured(3).toInt();
    // Hours above 23 are refused, so a duration such as 25:00 is not an entry.
    if (hours > 23 || minutes > 59 || seconds > 59)
        return std::nullopt;
    return hours * 3600 + minutes * 60 + seconds;
}

} // namespace

QString DateEntry::text(const NumberFormat::Entry &entry, double value,
                        NumberFormat::DateSystem system)
{
    // Negative, non-finite and very large values give empty text, leaving the caller to show the
    // number.
    if (!std::isfinite(value) || value < 0 || value >= 1e7)
        return {};
    qint64 day = qint64(std::floor(value));
    // Rounding may reach a whole day: 0.999999 gives 86399.9 seconds, which rounds to 86400 and
    // becomes day 1 at 00:00.
    qint64 seconds = std::llround((value - double(day)) * 86400);
    if (seconds >= 86400) {
        ++day;
        seconds -= 86400;
    }
    // So 0.5 under a time-only entry shows just 12:00, while 1.5 shows day 1 and then 12:00.
    const bool showDay = entry.date || day > 0;
    const bool showClock = entry.time || seconds > 0;
    QStringList parts;
    if (showDay) {
        const QDate date = dayOf(day, system);
        // Serials 0 and 60 of the 1900 count have no calendar day, so they give empty text as
        // well.
        if (!date.isValid() || date.year() > 9999)
            return {};
        QStringList fields;
        for (const char unit : entry.order) {
            if (unit == 'y')
                fields << digits(date.year(), 4);
            else
                fields << (unit == 'M' ? digits(date.month(), entry.monthDigits)
                                       : digits(date.day(), entry.dayDigits));
        }
        parts << fields.join(entry.separator);
    }
    if (showClock) {
        QString clock = digits(seconds / 3600, 2) + u':' + digits(seconds / 60 % 60, 2);
        // Seconds appear when the entry asks for them or when they are not zero, so 13:45:30 keeps
        // its seconds under a format without them.
        if (entry.seconds || seconds % 60 != 0)
            clock += u':' + digits(seconds % 60, 2);
        parts << clock;
    }
    return parts.join(u' ');
}

std::optional<double> DateEntry::value(const NumberFormat::Entry &entry, const QString &typed,
                                       NumberFormat::DateSystem system)
{
    // Date and clock may be split by any run of whitespace or by a T, so 2026-01-15T13:45 gives
    // two parts.
    static const QRegularExpression between(QStringLiteral("\\s+|T"));
    const QStringList parts = typed.trimmed().split(between, Qt::SkipEmptyParts);
    if (parts.isEmpty() || parts.size() > 2)
        return std::nullopt;
    qint64 days = 0;
    int seconds = 0;
    qsizetype next = 0;
    // A first part that is not a date is tried as a clock next, so a lone 13:45 keeps days at 0.
    if (const auto date = typedDay(entry, parts[0])) {
        const auto serial = serialOf(*date, system);
        if (!serial)
            return std::nullopt;
        days = *serial;
        ++next;
    }
    if (next < parts.size()) {
        const auto clock = typedSeconds(parts[next]);
        if (!clock)
            return std::nullopt;
        seconds = *clock;
        ++next;
    }
    // Only a clock followed by a second part gets here, such as 13:45 2026-01-15, and it is
    // refused.
    if (next != parts.size())
        return std::nullopt;
    // For 13:45 alone: 49500 seconds, 49500 / 86400 ≈ 0.5729.
    return double(days) + seconds / 86400.0;
}

} // namespace spreadsheet
