#pragma once

#include <QString>

// The main window's own messages, each shown in a box with an OK button only. Failures are not
// here: they go through the error table of spreadsheet::ErrorCode.
enum class StockMessage
{
    DataMissing,        // the date of a movement or the code of a new item was left empty
    OperationSucceeded, // a movement posted, an item added
    EditSucceeded,      // the header texts written and saved
};

// The text of a message, exactly as the box shows it.
QString stockMessageText(StockMessage message);
