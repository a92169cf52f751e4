#include "workbook/StockTables.h"

#include "spreadsheet/CodeMatcher.h"
#include "spreadsheet/Workbook.h"
#include "workbook/Module1.h"
#include "workbook/StockLayout.h"

#include <algorithm>

namespace {

int lastFilledRow(const spreadsheet::Worksheet *sheet, int firstColumn, int lastColumn)
{
    int last = 1;
    for (int c = firstColumn; c <= lastColumn; ++c)
        last = std::max(last, sheet->lastValueRowAbove(c));
    return last;
}

int nextRowOrFull(int last)
{
    if (last >= StockLayout::kLastRow)
        throw spreadsheet::RuntimeError(spreadsheet::ErrorCode::TableFull);
    return last + 1;
}

} // namespace

StockTables::Sheets StockTables::locate(spreadsheet::Workbook &book)
{
    using namespace StockLayout;
    Sheets found{book.namedSheet(QString::fromUtf16(kItemsMark)),
                 book.namedSheet(QString::fromUtf16(kMovementsMark)), true};
    if (found.items && found.movements && found.items != found.movements)
        return found;
    found = {book.Worksheets(1), book.Worksheets(2), false};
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

int StockTables::nextFreeMovementRow()
{
    return nextRowOrFull(
        lastFilledRow(Module1::MovementsSheet, StockLayout::kMoveDate, StockLayout::kMoveBalance));
}

int StockTables::itemRowOf(const spreadsheet::Value &code)
{
    using namespace StockLayout;
    const spreadsheet::Worksheet *items = Module1::ItemsSheet;
    return spreadsheet::CodeMatcher(code, items->Parent()->strings())
        .firstMatch(items->column(kItemCode), kFirstRow, kLastRow);
}

int StockTables::lastItemRow()
{
    return lastFilledRow(Module1::ItemsSheet, StockLayout::kItemCode, StockLayout::kItemName);
}

int StockTables::nextFreeItemRow()
{
    return nextRowOrFull(lastItemRow());
}
