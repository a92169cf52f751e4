#pragma once

#include "spreadsheet/book/Workbook.h"

#include <QtGlobal>

// The spreadsheet window's own tags of spreadsheet::UserAction, in the component's range: the
// program using the component numbers its own below it, so that the two never meet.
namespace spreadsheet::SheetActions {

enum Kind : quint32
{
    BlockEdit = 0x100, // a paste or clear of a block in the window, or the undo or redo of one
    RowsEdit = 0x101,  // whole rows inserted or removed, or the undo or redo of that
};

static_assert(BlockEdit >= UserAction::kFirstComponentKind &&
              RowsEdit >= UserAction::kFirstComponentKind);

} // namespace spreadsheet::SheetActions
