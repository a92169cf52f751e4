#include "spreadsheet/formula/functions/DateFunctions.h"

#include <QDate>
#include <QDateTime>
#include <cmath>

namespace spreadsheet::formula::functions {

namespace {

// Dates are serial numbers of days: 1 is 1900-01-01, and 60 the 1900-02-29 that spreadsheets
// have always counted, so serials from 61 on are days since 1899-12-30.
constexpr qint64 kEpochJulian = 2415019; // 1899-12-30

std::optional<double> serialOf(int year, int month, int day)
{
    const QDate first(year, month, 1);
    if (!first.isValid())
        return std::nullopt;
    double serial = double(first.toJulianDay() - kEpochJulian) + day - 1;
    if (serial < 61)
        serial -= 1;
    return serial;
}

// Year, month and day of a serial; nullopt outside 0..9999-12-31.
std::optional<QDate> dateOf(double serial, int &day)
{
    if (serial < 0 || serial >= 2958466)
        return std::nullopt;
    const qint64 s = qint64(std::floor(serial));
    if (s == 0) {
        day = 0;
        return QDate(1900, 1, 1);
    }
    if (s == 60) {
        day = 29;
        return QDate(1900, 2, 1);
    }
    const QDate d = QDate::fromJulianDay(kEpochJulian + s + (s < 60 ? 1 : 0));
    day = d.day();
    return d;
}

template <typename F> Operand datePart(FormulaEvaluator &ev, Args args, F &&part)
{
    Value error;
    const auto s = numberArg(ev, args[0], error);
    if (!s)
        return val(error);
    int day = 0;
    const auto d = dateOf(*s, day);
    return val(d ? Value::number(part(*d, day)) : errorNum());
}

} // namespace

Operand fnDate(FormulaEvaluator &ev, Args args)
{
    Value error;
    const auto y = numberArg(ev, args[0], error);
    const auto m = numberArg(ev, args[1], error);
    const auto d = numberArg(ev, args[2], error);
    if (!y || !m || !d)
        return val(error);
    qint64 year = qint64(std::trunc(*y));
    if (year >= 0 && year < 1900)
        year += 1900;
    const qint64 months = year * 12 + qint64(std::trunc(*m)) - 1;
    year = months >= 0 ? months / 12 : (months - 11) / 12;
    const int month = int(months - year * 12) + 1;
    if (year < 1900 || year > 9999)
        return val(errorNum());
    const auto serial = serialOf(int(year), month, int(std::trunc(*d)));
    if (!serial || *serial < 0 || *serial > 2958465)
        return val(errorNum());
    return val(Value::number(*serial));
}

Operand fnYear(FormulaEvaluator &ev, Args args)
{
    return datePart(ev, args, [](const QDate &d, int) { return d.year(); });
}

Operand fnMonth(FormulaEvaluator &ev, Args args)
{
    return datePart(ev, args, [](const QDate &d, int) { return d.month(); });
}

Operand fnDay(FormulaEvaluator &ev, Args args)
{
    return datePart(ev, args, [](const QDate &, int day) { return day; });
}

Operand fnToday(FormulaEvaluator &ev, Args)
{
    const QDate d = ev.now().date();
    return val(Value::number(*serialOf(d.year(), d.month(), d.day())));
}

Operand fnNow(FormulaEvaluator &ev, Args)
{
    const QDateTime now = ev.now();
    const QDate d = now.date();
    const double fraction = now.time().msecsSinceStartOfDay() / 86400000.0;
    return val(Value::number(*serialOf(d.year(), d.month(), d.day()) + fraction));
}

} // namespace spreadsheet::formula::functions
