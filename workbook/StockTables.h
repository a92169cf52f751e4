#pragma once

namespace spreadsheet {
class Value;
class Workbook;
class Worksheet;
} // namespace spreadsheet

// Where the two tables lie, and where the next row of a table goes.
namespace StockTables {
struct Sheets
{
    spreadsheet::Worksheet *items;
    spreadsheet::Worksheet *movements;
    bool byMarks; // false: by position
};
// The tables by their marks when both lead to two different worksheets; otherwise worksheets
// 1 and 2, marked from now on (the marks reach the file with the next save). Throws
// RuntimeError(SheetMissing) when there is no mark and fewer than two worksheets.
Sheets locate(spreadsheet::Workbook &book);
void mark(spreadsheet::Workbook &book, spreadsheet::Worksheet *items,
          spreadsheet::Worksheet *movements);

// The row below the last movement row that holds anything in A to F; throws
// RuntimeError(TableFull) when the last row of the sheet is taken.
int nextFreeMovementRow(const spreadsheet::Worksheet &movements);
// The row below the last item row that holds a code or a name (B or C); throws TableFull.
int nextFreeItemRow(const spreadsheet::Worksheet &items);
// The first item row whose code matches `code` by criteriaEqual, or 0.
int itemRowOf(const spreadsheet::Worksheet &items, const spreadsheet::Value &code);
// The last item row: the last row that holds a code or a name, at least 1.
int lastItemRow(const spreadsheet::Worksheet &items);
} // namespace StockTables
