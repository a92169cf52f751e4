/*
 * Turns a cell's content into the date of a movement. Text goes through split(), which accepts
 * three runs of at most four digits joined by one repeated separator. fromText then decides from
 * the digit counts whether the year comes first or last. Numbers go through fromSerial in the
 * workbook's date system. The setting readers map configuration strings to the Order and Form
 * enums, falling back to day first and ISO.
 */
#include "workbook/MovementDate.h"

#include <array>
#include <cmath>

namespace {

// Up to three numbers between one kind of separator; the count of digits of each.
struct Parts
{
    std::array<int, 3> value{};
    std::array<int, 3> digits{};
    QChar separator;
};

// Fails on any character that is neither a digit nor one of - / . \\, on an empty part, on a third
// separator, on mixed separators, or on a fifth digit in a part. For example, "13.12.2026" gives
// values 13, 12 and 2026, digit counts 2, 2 and 4, and separator '.'.
std::optional<Parts> split(QStringView text)
{
    Parts p;
    int part = 0;
    for (const QChar c : text) {
        if (const int d = spreadsheet::digitValue(c); d >= 0) {
            if (p.digits[size_t(part)] == 4)
                return std::nullopt;
            p.value[size_t(part)] = p.value[size_t(part)] * 10 + d;
            ++p.digits[size_t(part)];
            continue;
        }
        const bool separator = c == u'-' || c == u'/' || c == u'.' || c == u'\\';
        if (!separator || p.digits[size_t(part)] == 0 || part == 2 ||
            (!p.separator.isNull() && c != p.separator))
            return std::nullopt;
        p.separator = c;
        ++part;
    }
    // Exactly two separators and a non-empty last part are needed, so "2026-12" and "2026-12-"
    // both fail here.
    if (part != 2 || p.digits[2] == 0)
        return std::nullopt;
    return p;
}

} // namespace

std::optional<QDate> MovementDate::fromText(const QString &text, Order order)
{
    QStringView t = QStringView(text).trimmed();
    // a time after the date ("2026-12-13 10:30", "2026-12-13T10:30")
    if (const qsizetype cut = t.indexOf(u' '); cut > 0)
        t = t.left(cut);
    if (const qsizetype cut = t.indexOf(u'T'); cut > 0)
        t = t.left(cut);
    const auto p = split(t);
    if (!p)
        return std::nullopt;
    int year, month, day;
    // A four-digit first part fixes the order whatever the setting is; month and day may then have
    // one or two digits, as in 2026-3-4.
    if (p->digits[0] == 4) { // year first: always year, month, day
        year = p->value[0];
        month = p->value[1];
        day = p->value[2];
        if (p->digits[1] > 2 || p->digits[2] > 2)
            return std::nullopt;
    } else if (p->digits[2] == 4 && p->digits[0] <= 2 && p->digits[1] <= 2) {
        // For "04/03/2026", day first gives 4 March and month first gives 3 April.
        year = p->value[2];
        day = order == Order::DayFirst ? p->value[0] : p->value[1];
        month = order == Order::DayFirst ? p->value[1] : p->value[0];
    } else {
        return std::nullopt; // two-digit years are too ambiguous to guess
    }
    // QDate rejects impossible days such as 31/04, and years before 1900 are refused as well.
    const QDate date(year, month, day);
    if (!date.isValid() || year < 1900)
        return std::nullopt;
    return date;
}

std::optional<QDate> MovementDate::fromSerial(double serial, DateSystem system)
{
    if (!std::isfinite(serial))
        return std::nullopt;
    // floor drops the time of day, so 45000.75 is day 45000; negative fractions round down, so
    // -0.5 becomes day -1 and is refused below.
    const auto days = qint64(std::floor(serial));
    if (system == DateSystem::From1904) {
        // day 0 is a day of its own here; 2957003 is 9999-12-31
        if (days < 0 || days > 2957003)
            return std::nullopt;
        return QDate(1904, 1, 1).addDays(days);
    }
    // In the 1900 system, serials below 1 are refused, day 0 included.
    if (serial < 1 || serial >= 2958466) // up to 9999-12-31
        return std::nullopt;
    if (days == 60)
        return std::nullopt; // 1900-02-29
    // Below 60 the epoch is 1899-12-31, so serial 1 is 1900-01-01 and 59 is 1900-02-28. From 61
    // on, the epoch is 1899-12-30, so serial 61 is 1900-03-01.
    const QDate epoch(1899, 12, days < 60 ? 31 : 30);
    return epoch.addDays(days);
}

std::optional<QDate> MovementDate::fromValue(const spreadsheet::Value &value, Order order,
                                             DateSystem system)
{
    if (value.isNumber())
        return fromSerial(value.asNumber(), system);
    if (value.isText())
        return fromText(value.asText(), order);
    return std::nullopt;
}

MovementDate::Order MovementDate::orderFromSetting(const QString &setting)
{
    // Any text other than month-first, empty text included, gives day first.
    return setting.trimmed().compare(u"month-first", Qt::CaseInsensitive) == 0 ? Order::MonthFirst
                                                                               : Order::DayFirst;
}

QString MovementDate::toText(const QDate &date, Form form)
{
    switch (form) {
    case Form::DayFirst:
        return date.toString(u"dd/MM/yyyy");
    case Form::MonthFirst:
        return date.toString(u"MM/dd/yyyy");
    case Form::Iso:
        break;
    }
    return date.toString(Qt::ISODate);
}

MovementDate::Form MovementDate::formFromSetting(const QString &setting)
{
    const QString s = setting.trimmed();
    if (s.compare(u"day-first", Qt::CaseInsensitive) == 0)
        return Form::DayFirst;
    if (s.compare(u"month-first", Qt::CaseInsensitive) == 0)
        return Form::MonthFirst;
    return Form::Iso;
}
