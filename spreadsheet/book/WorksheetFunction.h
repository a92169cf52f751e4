#pragma once

#include "spreadsheet/model/Range.h"
#include "spreadsheet/model/Value.h"

namespace spreadsheet {

// The worksheet functions the program computes through the spreadsheet.
class WorksheetFunction
{
public:
    // Sum of the numbers of sumRange whose counterpart in range matches the criterion by
    // criteriaEqual; 0 when nothing matches. Texts and empty cells add nothing.
    double SumIf(const Range &range, const Range &criterion, const Range &sumRange) const;
    double SumIf(const Range &range, const Value &criterion, const Range &sumRange) const;
    // The value in `column` of the first row of table whose first cell matches exactly;
    // throws RuntimeError(LookupFailed) when no row matches.
    Value VLookup(const Range &lookup, const Range &table, int column) const;
    Value VLookup(const Value &lookup, const Range &table, int column) const;
};

} // namespace spreadsheet
