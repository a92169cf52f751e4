/*
 * Computes SUMIF and VLOOKUP over worksheet ranges. Each overload that takes a Range as criterion
 * or lookup reads that range's Value and passes it to the Value overload. Matching goes through an
 * EqualityMatcher built from the criterion and the workbook's strings. The sum scans range column
 * by column with it, and the lookup asks it for the first matching row of the table's first
 * column.
 */
#include "spreadsheet/book/WorksheetFunction.h"

#include "spreadsheet/base/Error.h"
#include "spreadsheet/book/Workbook.h"
#include "spreadsheet/model/EqualityMatcher.h"
#include "spreadsheet/model/Worksheet.h"

#include <cmath>

namespace spreadsheet {

double WorksheetFunction::SumIf(const Range &range, const Range &criterion,
                                const Range &sumRange) const
{
    return SumIf(range, criterion.Value(), sumRange);
}

double WorksheetFunction::SumIf(const Range &range, const Value &criterion,
                                const Range &sumRange) const
{
    const Worksheet *sheet = range.Worksheet();
    const Worksheet *sumSheet = sumRange.Worksheet();
    const EqualityMatcher matcher(criterion, sheet->Parent()->strings());
    // A criterion that can match no cell returns 0 before any column is read.
    if (matcher.matchesNothing())
        return 0;
    const RangeRef r = range.ref();
    const CellRef sumOrigin = sumRange.ref().first;
    double sum = 0;
    for (int c = r.first.column; c <= r.last.column; ++c) {
        const ColumnStore *codes = sheet->column(c);
        // Each column of range pairs with the column at the same offset from sumRange's top-left
        // cell; only that origin of sumRange is used, not its size.
        const ColumnStore *sums = sumSheet->column(sumOrigin.column + (c - r.first.column));
        if (!codes || !sums)
            continue;
        // Rows pair the same way: range starting at row 2 and sumRange at row 5 give shift 3, so a
        // match in row 4 adds the amount in row 7.
        const int shift = sumOrigin.row - r.first.row;
        codes->forEachValue(r.first.row, r.last.row, [&](int row, const CellSlot &code) {
            if (!matcher.matches(code) || row + shift > kMaxRows)
                return;
            const CellSlot *amount = sums->find(row + shift);
            if (!amount)
                return;
            // An error amount in a matching row throws TypeMismatch and ends the whole sum.
            if (amount->kind == CellSlot::Number)
                sum += amount->number;
            else if (amount->kind == CellSlot::Error)
                throw RuntimeError(ErrorCode::TypeMismatch);
        });
    }
    // Finite numbers can still add up to infinity; that is thrown as Overflow instead of being
    // returned.
    if (!std::isfinite(sum))
        throw RuntimeError(ErrorCode::Overflow);
    return sum;
}

Value WorksheetFunction::VLookup(const Range &lookup, const Range &table, int column) const
{
    return VLookup(lookup.Value(), table, column);
}

Value WorksheetFunction::VLookup(const Value &lookup, const Range &table, int column) const
{
    const RangeRef t = table.ref();
    // column counts from 1 at the table's first column: a table over columns 3 to 5 accepts 1 to
    // 3.
    if (column < 1 || column > t.last.column - t.first.column + 1)
        throw RuntimeError(ErrorCode::BadAddress);
    Worksheet *sheet = table.Worksheet();
    const int found = EqualityMatcher(lookup, sheet->Parent()->strings())
                          .firstMatch(sheet->column(t.first.column), t.first.row, t.last.row);
    // A result of 0 is taken as no match.
    if (found == 0)
        throw RuntimeError(ErrorCode::LookupFailed);
    // Column 2 of a table starting at column 3 reads column 4 of the matched row.
    return sheet->value(found, t.first.column + column - 1);
}

} // namespace spreadsheet
