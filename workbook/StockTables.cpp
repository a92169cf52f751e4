#include "workbook/StockTables.h"

#include "spreadsheet/book/Workbook.h"
#include "spreadsheet/model/EqualityMatcher.h"
#include "workbook/StockError.h"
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
        throw spreadsheet::RuntimeError(stockError(StockError::TableFull));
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
