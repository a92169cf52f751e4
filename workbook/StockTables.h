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
// The row a posting or a new item writes, given the free row below the filled ones: when the
// row above it is the totals row of a table over columns first..last, the table's first free
// data row, or a row inserted above its totals (which move down, the table growing), as
// spreadsheet programs add a row to a table with totals. Throws TableFull.
int openRow(spreadsheet::Worksheet &sheet, int freeRow, int firstColumn, int lastColumn);
// A row just written in columns first..last joins the table, or the worksheet's filter, that
// it lies just under, as a row typed under a table does in spreadsheet programs.
void joinTables(spreadsheet::Worksheet &sheet, int row, int firstColumn, int lastColumn);
// The first item row whose code matches `code` by criteriaEqual, or 0.
int itemRowOf(const spreadsheet::Worksheet &items, const spreadsheet::Value &code);
// The last item row: the last row that holds a code or a name, at least 1.
int lastItemRow(const spreadsheet::Worksheet &items);
} // namespace StockTables
