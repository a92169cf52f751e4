#include "workbook/StockTables.h"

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

int StockTables::nextFreeMovementRow()
{
    return nextRowOrFull(
        lastFilledRow(Module1::MovementsSheet, StockLayout::kMoveDate, StockLayout::kMoveBalance));
}

int StockTables::lastItemRow()
{
    return lastFilledRow(Module1::ItemsSheet, StockLayout::kItemCode, StockLayout::kItemName);
}

int StockTables::nextFreeItemRow()
{
    return nextRowOrFull(lastItemRow());
}
