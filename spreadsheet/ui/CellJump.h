#pragma once

#include "spreadsheet/model/CellAddress.h"

namespace spreadsheet {

class Worksheet;

// Where the Ctrl keys of spreadsheet programs take the current cell. A filled cell holds a value
// (a formula's too); a format alone does not fill a cell for the arrows, though it counts as used
// for Ctrl+End.
class CellJump
{
public:
    // In rows and columns, not on the screen: Left is towards column A whichever way the sheet
    // is laid out.
    enum class Direction
    {
        Up,
        Down,
        Left,
        Right
    };

    // Ctrl+arrow: from a filled cell whose neighbour is filled, the last filled cell before a gap;
    // otherwise the next filled cell that way; the edge (row 1, column 1 or `limit`) when there
    // is none.
    static CellRef edge(const Worksheet &sheet, CellRef from, Direction direction, CellRef limit);
    // Ctrl+End: the last row and the last column that hold a value or a format; A1 on an empty
    // sheet.
    static CellRef lastUsed(const Worksheet &sheet);
};

} // namespace spreadsheet
