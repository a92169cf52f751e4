/*
 * Finds the items and movements sheets of a workbook and picks the row that the next posting or
 * item is written to. locate prefers the two defined-name marks and otherwise falls back on the
 * first two worksheets, which it then marks. The free-row helpers take the lowest filled row
 * across a band of columns and add one, refusing to go past the layout's last row. openRow then
 * moves that row up into a table when the table's totals sit just above it, inserting a row when
 * the table has no free data row.
 */
#include "workbook/StockTables.h"

#include "spreadsheet/book/Workbook.h"
#include "spreadsheet/model/EqualityMatcher.h"
#include "workbook/StockError.h"
#include "workbook/StockLayout.h"

#include <algorithm>

namespace {

int lastFilledRow(const spreadsheet::Worksheet *sheet, int firstColumn, int lastColumn)
{
    // The floor of 1 means an empty band still reports row 1, so the first free row is 2.
    int last = 1;
    for (int c = firstColumn; c <= lastColumn; ++c)
        last = std::max(last, sheet->lastValueRowAbove(c));
    return last;
}

int nextRowOrFull(int last)
{
    // Refuses rather than hand back a row beyond the layout's last one.
    if (last >= StockLayout::kLastRow)
        throw spreadsheet::RuntimeError(stockError(StockError::TableFull));
    return last + 1;
}

} // namespace

StockTables::Sheets StockTables::locate(spreadsheet::Workbook &book)
{
    using namespace StockLayout;
    Sheets found{book.namedSheet(QString::fromUtf16(kItemsMark)),
                 book.namedSheet(QString::fromUtf16(kMovementsMark)), true};
    // Both marks must lead to sheets, and to different ones; a single mark, or two marks on one
    // sheet, falls back to positions.
    if (found.items && found.movements && found.items != found.movements)
        return found;
    found = {book.Worksheets(1), book.Worksheets(2), false};
    // Marks the positional pair so the next locate finds these same sheets by their marks.
    mark(book, found.items, found.movements);
    return found;
}

void StockTables::mark(spreadsheet::Workbook &book, spreadsheet::Worksheet *items,
                       spreadsheet::Worksheet *movements)
{
    using namespace StockLayout;
    book.defineName(QString::fromUtf16(kItemsMark), items, QString::fromUtf16(kItemsMarkCells));
    book.defineName(QString::fromUtf16(kMovementsMark), movements,
                    QString::fromUtf16(kMovementsMarkCells));
}

int StockTables::nextFreeMovementRow(const spreadsheet::Worksheet &movements)
{
    return nextRowOrFull(
        lastFilledRow(&movements, StockLayout::kMoveDate, StockLayout::kMoveBalance));
}

int StockTables::itemRowOf(const spreadsheet::Worksheet &items, const spreadsheet::Value &code)
{
    using namespace StockLayout;
    return spreadsheet::EqualityMatcher(code, items.Parent()->strings())
        .firstMatch(items.column(kItemCode), kFirstRow, kLastRow);
}

int StockTables::lastItemRow(const spreadsheet::Worksheet &items)
{
    return lastFilledRow(&items, StockLayout::kItemCode, StockLayout::kItemName);
}

int StockTables::nextFreeItemRow(const spreadsheet::Worksheet &items)
{
    return nextRowOrFull(lastItemRow(items));
}

int StockTables::openRow(spreadsheet::Worksheet &sheet, int freeRow, int firstColumn,
                         int lastColumn)
{
    spreadsheet::Workbook *book = sheet.Parent();
    const int position = book ? book->positionOf(&sheet) : 0;
    // positionOf gives 0 for a sheet outside the book, whose tables are not checked.
    if (position == 0)
        return freeRow;
    const int filled = freeRow - 1;
    for (const spreadsheet::Table &t : book->tables()) {
        const int totalsTop = t.row2 - t.totalsRows + 1;
        // Table sheet indexes are zero-based against the one-based position; only a table with
        // totals that overlaps the columns and whose totals rows hold the last filled row is
        // taken.
        if (t.sheet != position - 1 || t.totalsRows == 0 || t.column2 < firstColumn ||
            lastColumn < t.column1 || filled < totalsTop || filled > t.row2)
            continue;
        // With a header on row 1 and totals on row 10, data ending at row 6 gives row 7; data
        // reaching row 9 leaves no gap, so a row is inserted at 10 and the totals move to 11.
        int lastData = t.row1 + t.headerRows - 1;
        for (int c = firstColumn; c <= lastColumn; ++c)
            lastData = std::max(lastData, sheet.lastValueRowAbove(c, totalsTop));
        if (lastData + 1 < totalsTop)
            return lastData + 1;
        // The insert pushes rows down, so it is refused once the table or the sheet already
        // reaches the last row.
        if (t.row2 >= StockLayout::kLastRow || sheet.lastRow() >= StockLayout::kLastRow)
            throw spreadsheet::RuntimeError(stockError(StockError::TableFull));
        if (const spreadsheet::Status s = sheet.insertRows(totalsTop, 1); !s)
            throw spreadsheet::RuntimeError(s.error());
        return totalsTop;
    }
    return freeRow;
}

void StockTables::joinTables(spreadsheet::Worksheet &sheet, int row, int firstColumn,
                             int lastColumn)
{
    if (spreadsheet::Workbook *book = sheet.Parent())
        book->extendTablesTo(sheet, row, firstColumn, lastColumn);
}
