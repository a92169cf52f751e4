#pragma once

#include "spreadsheet/formula/Formula.h"

#include <functional>

namespace spreadsheet::formula {

// Makes a formula follow rows inserted into or removed from a worksheet, as spreadsheet programs
// do. `delta` > 0 inserts that many rows before row `first`: every reference to that row or a
// lower one moves down, and a block that spans `first` grows. `delta` < 0 removes rows `first`
// to `first - delta - 1`: references below move up, a block loses the removed rows, and a
// reference left with no cell becomes #REF!. Whole columns stay as they are. Absolute and
// relative parts move alike: this is the cells moving, not the formula being copied.
// `onSheet` tells whether a reference (by its sheet text index, -1 for the formula's own
// worksheet) points into the worksheet whose rows move. Returns whether anything changed.
// The rows top..bottom of a block after the same change; false when none of them is left.
bool followRowBlock(int &top, int &bottom, int first, int delta);

bool followRows(Formula &formula, const std::function<bool(int sheetText)> &onSheet, int first,
                int delta);

} // namespace spreadsheet::formula
