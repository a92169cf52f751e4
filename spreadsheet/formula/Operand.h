#pragma once

#include "spreadsheet/model/Value.h"

namespace spreadsheet::formula {

// A block of cells that a formula names, its worksheet resolved to an index.
struct Area
{
    int sheet = 0;
    int row1 = 0, column1 = 0, row2 = 0, column2 = 0;
    int rows() const { return row2 - row1 + 1; }
    int columns() const { return column2 - column1 + 1; }
    qint64 cellCount() const { return qint64(rows()) * columns(); }
    bool isCell() const { return row1 == row2 && column1 == column2; }
};

// What an expression gives before it is read as one value: a value or a reference, so that a
// function can take a whole block (SUM(A1:B5)) or a reference can be formed (INDEX(...):B9).
struct Operand
{
    Value value;
    Area area;
    bool isArea = false;

    static Operand of(Value v) { return {std::move(v), {}, false}; }
    static Operand of(Area a) { return {{}, a, true}; }
};

} // namespace spreadsheet::formula
