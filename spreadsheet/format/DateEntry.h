#pragma once

#include "spreadsheet/format/NumberFormat.h"

#include <QString>
#include <optional>

namespace spreadsheet {

// A date or time cell as the user types it, where the grid shows it through its number format:
// the day, month and year as numbers in the format's order and with its leading zeros
// (2026-01-15; 15/1/2026 for d/m/yyyy; 01/15/2026 for mm/dd/yyyy), a four-digit year always,
// a clock of 24 hours (13:45, 13:45:30), or both with a space between. A time format's cell that
// also holds a day shows the day, and a date format's cell that also holds a time shows the time,
// so that nothing of the value is hidden from an edit.
class DateEntry
{
public:
    // Empty for a value that shows no calendar day (before day 1, the 1900 count's 29 February,
    // past 9999): it is typed as its number.
    static QString text(const NumberFormat::Entry &entry, double value,
                        NumberFormat::DateSystem system);
    // The serial of a typed date, time or date and time; a four-digit first field reads year
    // first whatever the format's order. None for any other text.
    static std::optional<double> value(const NumberFormat::Entry &entry, const QString &typed,
                                       NumberFormat::DateSystem system);
};

} // namespace spreadsheet
