#pragma once

#include "spreadsheet/model/Value.h"

#include <QDate>
#include <QString>
#include <optional>

// Reads the date of a movement as shops keep it: typed texts (2026-12-13, 2026/12/13,
// 13/12/2026, 13-12-2026, 13.12.2026, in Western or Arabic-Indic digits, a time after the date
// ignored) and, in files from spreadsheet programs, real dates (serial day numbers). Which way
// round day and month go in a date that ends with the year is a setting: day first unless told.
class MovementDate
{
public:
    enum class Order
    {
        DayFirst,
        MonthFirst
    };

    static std::optional<QDate> fromText(const QString &text, Order order = Order::DayFirst);
    // A spreadsheet date: days since 1899-12-30, with the 1900 leap day that never was (serial
    // 60) skipped as spreadsheet programs count it; any time of day dropped.
    static std::optional<QDate> fromSerial(double serial);
    static std::optional<QDate> fromValue(const spreadsheet::Value &value,
                                          Order order = Order::DayFirst);
    // The setting's name in the configuration: "day-first" or "month-first".
    static Order orderFromSetting(const QString &setting);
};
