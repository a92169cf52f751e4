#pragma once

#include "spreadsheet/book/Workbook.h"

#include <QtGlobal>

// The user actions of the program, as tags of spreadsheet::UserAction. The recovery journal keeps
// each action's changes whole and stores its tag: the numbers are part of the journal file.
namespace StockActions {

enum Kind : quint32
{
    Edit = 0,           // a change made in the spreadsheet window (any untagged change)
    Selection = 1,      // the chosen code written to the selection cell
    Posting = 2,        // a movement row
    NewItem = 3,        // an item row
    HeaderEdit = 4,     // the header texts
    SummaryRefresh = 5, // the figures of the item table
    Last = SummaryRefresh,
};

// The spreadsheet window tags its own actions; the journal must tell them from these.
static_assert(Last < spreadsheet::UserAction::kFirstComponentKind,
              "the program's action tags must stay below the spreadsheet component's");

} // namespace StockActions
