#pragma once

#include <QString>
#include <vector>

namespace spreadsheet {

// A table of a worksheet (an xl/tables part): its block, header rows at the top, totals rows at
// the bottom and the data rows between, and its columns' names left to right.
struct Table
{
    QString name;
    QString displayName; // the name formulas use
    int sheet = 0;       // worksheet, from 0
    int row1 = 0, column1 = 0, row2 = 0, column2 = 0;
    int headerRows = 1;
    int totalsRows = 0;
    std::vector<QString> columns;
    QString part; // its part in the package, written anew when the block moved
    // The block as the part gives it; the part is written back byte for byte while it holds.
    int readRow1 = 0, readRow2 = 0;

    int dataRow2() const { return row2 - totalsRows; }
};

} // namespace spreadsheet
