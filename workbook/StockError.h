#pragma once

#include "spreadsheet/base/Error.h"

// The program's own failures, beside the spreadsheet component's: each has one number and one
// Arabic text in the table of StockError.cpp, shown by the same run-time error message.
enum class StockError
{
    TooFewSheets,     // fewer than two worksheets
    TableFull,        // no free row is left in a table
    ComponentFailed,  // the spreadsheet component could not start
    WindowLoadFailed, // the main window could not be filled
    DuplicateCode,    // a new item's code matches the code of an item in the table
    NotAnItem,        // a code that matches no item of the table, asked for its card
};

inline constexpr int kStockErrorCount = int(StockError::NotAnItem) + 1;

// The list the component's Error carries for these.
const spreadsheet::ErrorCategory &stockErrors();

inline spreadsheet::Error stockError(StockError code, QString detail = {})
{
    return spreadsheet::Error(stockErrors(), int(code), std::move(detail));
}

inline bool isStockError(const spreadsheet::Error &error, StockError code)
{
    return error.is(stockErrors(), int(code));
}
