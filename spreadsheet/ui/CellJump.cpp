#include "spreadsheet/ui/CellJump.h"

#include "spreadsheet/model/Worksheet.h"

#include <algorithm>

namespace spreadsheet {

namespace {

bool filled(const Worksheet &sheet, int row, int column)
{
    const ColumnStore *store = sheet.column(column);
    const CellSlot *slot = store ? store->find(row) : nullptr;
    return slot && slot->kind != CellSlot::Empty;
}

// Down a column, where a column of a million rows is walked block by block.
int down(const Worksheet &sheet, int row, int column, int last)
{
    const ColumnStore *store = sheet.column(column);
    if (row >= last)
        return last;
    if (filled(sheet, row, column) && filled(sheet, row + 1, column)) {
        while (row < last && filled(sheet, row + 1, column))
            ++row;
        return row;
    }
    const int next =
        store ? store->findFirstValue(row + 1, last, [](const CellSlot &) { return true; }) : 0;
    return next > 0 ? next : last;
}

int up(const Worksheet &sheet, int row, int column)
{
    if (row <= 1)
        return 1;
    if (filled(sheet, row, column) && filled(sheet, row - 1, column)) {
        while (row > 1 && filled(sheet, row - 1, column))
            --row;
        return row;
    }
    return std::max(1, sheet.lastValueRowAbove(column, row));
}

// Along a row, one column at a time: a row has at most 16384.
int across(const Worksheet &sheet, int row, int column, int step, int last)
{
    const auto inside = [&](int c) { return c >= 1 && c <= last; };
    if (!inside(column + step))
        return column;
    if (filled(sheet, row, column) && filled(sheet, row, column + step)) {
        while (inside(column + step) && filled(sheet, row, column + step))
            column += step;
        return column;
    }
    for (column += step; inside(column); column += step) {
        if (filled(sheet, row, column))
            return column;
    }
    return column - step;
}

} // namespace

CellRef CellJump::edge(const Worksheet &sheet, CellRef from, Direction direction, CellRef limit)
{
    switch (direction) {
    case Direction::Up:
        return {up(sheet, from.row, from.column), from.column};
    case Direction::Down:
        return {down(sheet, from.row, from.column, limit.row), from.column};
    case Direction::Left:
        return {from.row, across(sheet, from.row, from.column, -1, limit.column)};
    case Direction::Right:
        return {from.row, across(sheet, from.row, from.column, 1, limit.column)};
    }
    return from;
}

CellRef CellJump::lastUsed(const Worksheet &sheet)
{
    return {std::max(1, sheet.lastRow()), std::max(1, sheet.lastColumn())};
}

} // namespace spreadsheet
