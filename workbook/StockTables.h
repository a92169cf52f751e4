#pragma once

// Where the next row of a table goes.
class StockTables
{
public:
    // The row below the last movement row that holds anything in A to F; throws
    // RuntimeError(TableFull) when the last row of the sheet is taken.
    static int nextFreeMovementRow();
    // The row below the last item row that holds a code or a name (B or C); throws TableFull.
    static int nextFreeItemRow();
    // The last item row: the last row that holds a code or a name, at least 1.
    static int lastItemRow();
};
