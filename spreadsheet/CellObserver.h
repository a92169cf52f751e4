#pragma once

#include "spreadsheet/Value.h"

namespace spreadsheet {

class Worksheet;

// Told of every change the program or the user makes to a cell of an open workbook (not of
// cells loaded from a file).
class CellObserver
{
public:
    virtual ~CellObserver() = default;
    virtual void cellChanged(Worksheet &sheet, int row, int column, const Value &before,
                             const Value &after) = 0;
};

} // namespace spreadsheet
