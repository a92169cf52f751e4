#pragma once

#include "spreadsheet/format/NumberFormat.h"
#include "spreadsheet/model/Value.h"

#include <QDate>
#include <QString>
#include <optional>

// Reads the date of a movement as shops keep it: typed texts (2026-12-13, 2026/12/13,
// 13/12/2026, 13-12-2026, 13.12.2026, in Western or Arabic-Indic digits, a time after the date
// ignored) and, in files from spreadsheet programs, real dates (serial day numbers, counted in
// the workbook's own date system). Which way round day and month go in a date that ends with the
// year is a setting: day first unless told. So is the one form in which reports show dates.
class MovementDate
{
public:
    using DateSystem = spreadsheet::NumberFormat::DateSystem;

    enum class Order
    {
        DayFirst,
        MonthFirst
    };
    // How a report writes a date: 2026-03-04, 04/03/2026 or 03/04/2026.
    enum class Form
    {
        Iso,
        DayFirst,
        MonthFirst
    };

    static std::optional<QDate> fromText(const QString &text, Order order = Order::DayFirst);
    // A spreadsheet date, any time of day dropped. From 1900: days since 1899-12-30, with the
    // 1900 leap day that never was (serial 60) skipped as spreadsheet programs count it. From
    // 1904: days since 1904-01-01.
    static std::optional<QDate> fromSerial(double serial, DateSystem system = DateSystem::From1900);
    static std::optional<QDate> fromValue(const spreadsheet::Value &value,
                                          Order order = Order::DayFirst,
                                          DateSystem system = DateSystem::From1900);
    // The setting's name in the configuration: "day-first" or "month-first".
    static Order orderFromSetting(const QString &setting);

    static QString toText(const QDate &date, Form form = Form::Iso);
    // The setting's name in the configuration: "iso", "day-first" or "month-first"; ISO unless
    // it names another.
    static Form formFromSetting(const QString &setting);
};
