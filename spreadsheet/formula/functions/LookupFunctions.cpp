#include "spreadsheet/formula/functions/LookupFunctions.h"

#include "spreadsheet/formula/Criterion.h"

#include <cmath>

namespace spreadsheet::formula::functions {

namespace {

// Exact look-up: equal values, texts without regard to case and with wildcards.
bool lookupEqual(const Value &wanted, const Criterion &pattern, const Value &cell)
{
    if (wanted.isText()) {
        if (!cell.isText())
            return false;
        // a text that reads as a number is still looked up as that text: "035" is not "35"
        const QString &w = wanted.asText();
        if (w.contains(u'*') || w.contains(u'?') || w.contains(u'~'))
            return pattern.matches(cell);
        return cell.asText().compare(w, Qt::CaseInsensitive) == 0;
    }
    return (cell.kind() == wanted.kind()) && compareValues(cell, wanted) == 0;
}

// The position (0-based) of `wanted` along a row or column of `count` cells read by `at`:
// exact (mode 0), the last not greater in ascending data (1), the last not smaller in
// descending data (-1). -1 when none.
template <typename At> qint64 lookupIn(const Value &wanted, int mode, qint64 count, At &&at)
{
    if (mode == 0) {
        const Criterion pattern(wanted.isText() ? Value::text(QLatin1Char('=') + wanted.asText())
                                                : wanted);
        for (qint64 i = 0; i < count; ++i) {
            if (lookupEqual(wanted, pattern, at(i)))
                return i;
        }
        return -1;
    }
    // sorted data: binary search over the cells of the wanted value's kind
    qint64 lo = 0, hi = count - 1, found = -1;
    while (lo <= hi) {
        const qint64 mid = lo + (hi - lo) / 2;
        const Value v = at(mid);
        // numbers < texts < booleans; an empty cell counts as after everything
        int c = v.isEmpty() ? 1 : compareValues(v, wanted);
        if (mode < 0)
            c = -c;
        if (c <= 0) {
            if (v.kind() == wanted.kind())
                found = mid;
            lo = mid + 1;
        } else {
            hi = mid - 1;
        }
    }
    return found;
}

Operand lookup(FormulaEvaluator &ev, Args args, bool vertical)
{
    const Value wanted = ev.scalar(args[0]);
    if (wanted.isError())
        return val(wanted);
    const Operand table = ev.operand(args[1]);
    if (!table.isArea)
        return val(table.value.isError() ? table.value : errorValue());
    Value error;
    const auto index = numberArg(ev, args[2], error);
    if (!index)
        return val(error);
    bool approximate = true;
    if (args.size() > 3 && !ev.isMissing(args[3])) {
        const Value m = ev.scalar(args[3]);
        const auto b = toBoolean(m);
        if (m.isError() || !b)
            return val(m.isError() ? m : errorValue());
        approximate = *b;
    }
    const Area a = ev.usedPart(table.area);
    const int k = int(std::trunc(*index));
    if (k < 1)
        return val(errorValue());
    if (k > (vertical ? table.area.columns() : table.area.rows()))
        return val(errorRef());
    const CellSource &cells = ev.cells();
    const qint64 count = vertical ? a.rows() : a.columns();
    const qint64 found = lookupIn(wanted, approximate ? 1 : 0, count, [&](qint64 j) {
        return vertical ? cells.value(a.sheet, a.row1 + int(j), a.column1)
                        : cells.value(a.sheet, a.row1, a.column1 + int(j));
    });
    if (found < 0)
        return val(errorNA());
    return vertical ? val(cells.value(a.sheet, a.row1 + int(found), a.column1 + k - 1))
                    : val(cells.value(a.sheet, a.row1 + k - 1, a.column1 + int(found)));
}

} // namespace

Operand fnVLookup(FormulaEvaluator &ev, Args args)
{
    return lookup(ev, args, true);
}

Operand fnHLookup(FormulaEvaluator &ev, Args args)
{
    return lookup(ev, args, false);
}

Operand fnMatch(FormulaEvaluator &ev, Args args)
{
    const Value wanted = ev.scalar(args[0]);
    if (wanted.isError())
        return val(wanted);
    const Operand range = ev.operand(args[1]);
    if (!range.isArea)
        return val(range.value.isError() ? range.value : errorNA());
    int mode = 1;
    if (args.size() > 2 && !ev.isMissing(args[2])) {
        Value error;
        const auto m = numberArg(ev, args[2], error);
        if (!m)
            return val(error);
        mode = *m > 0 ? 1 : (*m < 0 ? -1 : 0);
    }
    const Area a = ev.usedPart(range.area);
    if (a.rows() > 1 && a.columns() > 1)
        return val(errorNA());
    const bool vertical = a.columns() == 1;
    const qint64 found = lookupIn(wanted, mode, vertical ? a.rows() : a.columns(), [&](qint64 j) {
        return vertical ? ev.cells().value(a.sheet, a.row1 + int(j), a.column1)
                        : ev.cells().value(a.sheet, a.row1, a.column1 + int(j));
    });
    return val(found < 0 ? errorNA() : Value::number(double(found + 1)));
}

// A reference to one cell, row or column of a block.
Operand fnIndex(FormulaEvaluator &ev, Args args)
{
    const Operand range = ev.operand(args[0]);
    if (!range.isArea)
        return val(range.value.isError() ? range.value : errorValue());
    const Area &a = range.area;
    Value error;
    double row = 0, column = 0;
    const bool hasColumn = args.size() > 2 && !ev.isMissing(args[2]);
    if (!ev.isMissing(args[1])) {
        const auto r = numberArg(ev, args[1], error);
        if (!r)
            return val(error);
        row = std::trunc(*r);
    }
    if (hasColumn) {
        const auto c = numberArg(ev, args[2], error);
        if (!c)
            return val(error);
        column = std::trunc(*c);
    }
    // one number into a single row counts along the row
    if (!hasColumn && a.rows() == 1 && a.columns() > 1) {
        column = row;
        row = 0;
    }
    if (row < 0 || column < 0)
        return val(errorValue());
    if (row > a.rows() || column > a.columns())
        return val(errorRef());
    Area out = a;
    if (row > 0)
        out.row1 = out.row2 = a.row1 + int(row) - 1;
    if (column > 0)
        out.column1 = out.column2 = a.column1 + int(column) - 1;
    return Operand::of(out);
}

} // namespace spreadsheet::formula::functions
