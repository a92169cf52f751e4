#pragma once

#include <QtGlobal>

// The spreadsheet window's own tags of spreadsheet::UserAction. The recovery journal stores the
// tags, and the stock program numbers its own (workbook/StockActions.h) from 0 up; the window's
// start far above them so that the two never meet.
namespace spreadsheet::SheetActions {

enum Kind : quint32
{
    BlockEdit = 0x100, // a paste or clear of a block in the window, or the undo or redo of one
    RowsEdit = 0x101,  // whole rows inserted or removed, or the undo or redo of that
};

} // namespace spreadsheet::SheetActions
