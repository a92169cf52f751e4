#include "spreadsheet/formula/Functions.h"

#include "spreadsheet/formula/CriteriaIndex.h"
#include "spreadsheet/formula/Criterion.h"
#include "spreadsheet/formula/FormulaEvaluator.h"
#include "spreadsheet/formula/ValueRules.h"
#include "spreadsheet/model/CellAddress.h"

#include <QDate>
#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <string_view>
#include <vector>

namespace spreadsheet::formula {

namespace {

using Args = std::span<const int>;

Operand val(Value v)
{
    return Operand::of(std::move(v));
}

// An argument read as a number; `error` holds why not.
std::optional<double> numberArg(FormulaEvaluator &ev, int node, Value &error)
{
    const Value v = ev.scalar(node);
    if (v.isError()) {
        error = v;
        return std::nullopt;
    }
    const auto n = toNumber(v);
    if (!n)
        error = errorValue();
    return n;
}

std::optional<QString> textArg(FormulaEvaluator &ev, int node, Value &error)
{
    const Value v = ev.scalar(node);
    if (v.isError()) {
        error = v;
        return std::nullopt;
    }
    return toText(v);
}

// The numbers of the arguments as SUM sees them: in a block only numbers count; a value given
// directly counts when it reads as a number, and makes #VALUE! when it does not.
template <typename F> Value forEachNumber(FormulaEvaluator &ev, Args args, F &&f)
{
    for (int node : args) {
        const Operand op = ev.operand(node);
        if (op.isArea) {
            Value error;
            ev.forEachValue(op.area, [&](int, int, const Value &v) {
                if (v.isNumber())
                    f(v.asNumber());
                else if (v.isError() && error.isEmpty())
                    error = v;
            });
            if (!error.isEmpty())
                return error;
            continue;
        }
        if (op.value.isError())
            return op.value;
        if (op.value.isEmpty())
            continue;
        const auto n = toNumber(op.value);
        if (!n)
            return errorValue();
        f(*n);
    }
    return {};
}

Operand fnSum(FormulaEvaluator &ev, Args args)
{
    double sum = 0;
    const Value error = forEachNumber(ev, args, [&](double n) { sum += n; });
    return val(error.isError() ? error : numberResult(sum));
}

Operand fnAverage(FormulaEvaluator &ev, Args args)
{
    double sum = 0;
    qint64 count = 0;
    const Value error = forEachNumber(ev, args, [&](double n) {
        sum += n;
        ++count;
    });
    if (error.isError())
        return val(error);
    return val(count == 0 ? errorDivZero() : numberResult(sum / double(count)));
}

Operand minMax(FormulaEvaluator &ev, Args args, bool max)
{
    double best =
        max ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
    bool any = false;
    const Value error = forEachNumber(ev, args, [&](double n) {
        best = max ? std::max(best, n) : std::min(best, n);
        any = true;
    });
    if (error.isError())
        return val(error);
    return val(Value::number(any ? best : 0));
}

Operand fnMin(FormulaEvaluator &ev, Args args)
{
    return minMax(ev, args, false);
}

Operand fnMax(FormulaEvaluator &ev, Args args)
{
    return minMax(ev, args, true);
}

Operand fnCount(FormulaEvaluator &ev, Args args)
{
    qint64 count = 0;
    for (int node : args) {
        const Operand op = ev.operand(node);
        if (op.isArea)
            ev.forEachValue(op.area, [&](int, int, const Value &v) { count += v.isNumber(); });
        else if (!op.value.isError() && !op.value.isEmpty() && toNumber(op.value))
            ++count;
    }
    return val(Value::number(double(count)));
}

Operand fnCountA(FormulaEvaluator &ev, Args args)
{
    qint64 count = 0;
    for (int node : args) {
        const Operand op = ev.operand(node);
        if (op.isArea)
            ev.forEachValue(op.area, [&](int, int, const Value &) { ++count; });
        else
            ++count;
    }
    return val(Value::number(double(count)));
}

Operand fnCountBlank(FormulaEvaluator &ev, Args args)
{
    const Operand op = ev.operand(args[0]);
    if (!op.isArea)
        return val(op.value.isError() ? op.value : errorValue());
    qint64 filled = 0;
    ev.forEachValue(op.area, [&](int, int, const Value &v) {
        filled += !(v.isText() && v.asText().isEmpty());
    });
    return val(Value::number(double(op.area.cellCount() - filled)));
}

// One (block, criterion) pair of the conditional functions.
struct Condition
{
    Area area;
    Criterion criterion;
};

// Reads the pairs of args[from..]; false with `error` set when one is not a block.
bool readConditions(FormulaEvaluator &ev, Args args, size_t from, std::vector<Condition> &out,
                    Value &error)
{
    for (size_t i = from; i + 1 < args.size(); i += 2) {
        const Operand op = ev.operand(args[i]);
        if (!op.isArea) {
            error = op.value.isError() ? op.value : errorValue();
            return false;
        }
        const Value c = ev.scalar(args[i + 1]);
        if (c.isError()) {
            error = c;
            return false;
        }
        out.push_back({op.area, Criterion(c)});
    }
    return true;
}

bool allMatch(const FormulaEvaluator &ev, const std::vector<Condition> &conditions, int rowOffset,
              int columnOffset)
{
    for (const Condition &c : conditions) {
        const Value v =
            ev.cells().value(c.area.sheet, c.area.row1 + rowOffset, c.area.column1 + columnOffset);
        if (!c.criterion.matches(v))
            return false;
    }
    return true;
}

// The rows that may satisfy a condition whose block is one column, from the cells' index, and
// the top row of that block; every condition is still tested on each of them.
struct IndexedRows
{
    const std::vector<int> *rows = nullptr;
    int top = 0;
};
IndexedRows indexedRows(const FormulaEvaluator &ev, const std::vector<Condition> &conditions)
{
    for (const Condition &c : conditions) {
        if (c.area.columns() != 1)
            continue;
        if (const std::vector<int> *rows = ev.cells().candidateRows(c.area, c.criterion))
            return {rows, c.area.row1};
    }
    return {};
}

// Sum and count of the numbers of `target` whose cells at the same place in every condition's
// block match. Only the target's filled cells can add anything, so only they are visited.
Value conditionalSum(FormulaEvaluator &ev, const Area &target,
                     const std::vector<Condition> &conditions, double &sum, qint64 &count)
{
    for (const Condition &c : conditions) {
        if (c.area.rows() != target.rows() || c.area.columns() != target.columns())
            return errorValue();
    }
    // an error in a cell that would be added is the result; texts and booleans add nothing
    Value error;
    const auto add = [&](int row, int column, const Value &v) {
        const bool counts = v.isNumber() || (v.isError() && error.isEmpty());
        if (!counts || !allMatch(ev, conditions, row - target.row1, column - target.column1))
            return;
        if (v.isError()) {
            error = v;
        } else {
            sum += v.asNumber();
            ++count;
        }
    };
    // rows found by an index come top to bottom, as the walk down a one-column block does, so
    // the sum is the same to the last bit
    if (const IndexedRows indexed = indexedRows(ev, conditions); indexed.rows) {
        for (const int row : *indexed.rows) {
            const int r = target.row1 + (row - indexed.top);
            add(r, target.column1, ev.cells().value(target.sheet, r, target.column1));
        }
        return error;
    }
    ev.forEachValue(target, add);
    return error;
}

// SUMIF's sum block has the shape of its criteria block, from its own top-left cell.
Area resized(const Area &from, const Area &shape)
{
    Area a = from;
    a.row2 = std::min(kMaxRows, a.row1 + shape.rows() - 1);
    a.column2 = std::min(kMaxColumns, a.column1 + shape.columns() - 1);
    return a;
}

Operand sumOrAverageIf(FormulaEvaluator &ev, Args args, bool average)
{
    std::vector<Condition> conditions;
    Value error;
    if (!readConditions(ev, args.first(2), 0, conditions, error))
        return val(error);
    Area target = conditions[0].area;
    if (args.size() > 2 && !ev.isMissing(args[2])) {
        const Operand op = ev.operand(args[2]);
        if (!op.isArea)
            return val(op.value.isError() ? op.value : errorValue());
        target = resized(op.area, target);
    }
    // a block cut at the sheet's edge keeps the part that fits
    conditions[0].area = resized(conditions[0].area, target);
    if (target.columns() == 1 && conditions[0].area.rows() == target.rows()) {
        const Condition &c = conditions[0];
        if (const ConditionalTotals *t =
                ev.cells().conditionalTotals(c.area, c.criterion, target)) {
            if (!t->error.isEmpty())
                return val(t->error);
            if (average)
                return val(t->count == 0 ? errorDivZero()
                                         : numberResult(t->sum / double(t->count)));
            return val(numberResult(t->sum));
        }
    }
    double sum = 0;
    qint64 count = 0;
    if (Value e = conditionalSum(ev, target, conditions, sum, count); e.isError())
        return val(e);
    if (average)
        return val(count == 0 ? errorDivZero() : numberResult(sum / double(count)));
    return val(numberResult(sum));
}

Operand fnSumIf(FormulaEvaluator &ev, Args args)
{
    return sumOrAverageIf(ev, args, false);
}

Operand fnAverageIf(FormulaEvaluator &ev, Args args)
{
    return sumOrAverageIf(ev, args, true);
}

Operand fnSumIfs(FormulaEvaluator &ev, Args args)
{
    if (args.size() % 2 == 0)
        return val(errorValue());
    const Operand target = ev.operand(args[0]);
    if (!target.isArea)
        return val(target.value.isError() ? target.value : errorValue());
    std::vector<Condition> conditions;
    Value error;
    if (!readConditions(ev, args, 1, conditions, error))
        return val(error);
    double sum = 0;
    qint64 count = 0;
    if (Value e = conditionalSum(ev, target.area, conditions, sum, count); e.isError())
        return val(e);
    return val(numberResult(sum));
}

// The number of places where every condition matches. Empty cells matter here, so the count
// starts from the filled cells and adds the empty places when every criterion takes an empty
// cell.
Operand countIfs(FormulaEvaluator &ev, Args args)
{
    if (args.size() % 2 != 0)
        return val(errorValue());
    std::vector<Condition> conditions;
    Value error;
    if (!readConditions(ev, args, 0, conditions, error))
        return val(error);
    const Area &first = conditions[0].area;
    for (const Condition &c : conditions) {
        if (c.area.rows() != first.rows() || c.area.columns() != first.columns())
            return val(errorValue());
    }
    const bool emptyMatches = std::all_of(conditions.begin(), conditions.end(),
                                          [](auto &c) { return c.criterion.matches(Value()); });
    if (!emptyMatches) {
        // some criterion refuses empty cells: only the filled cells of its block can count
        const auto it = std::find_if(conditions.begin(), conditions.end(),
                                     [](auto &c) { return !c.criterion.matches(Value()); });
        const Area driver = it->area;
        qint64 count = 0;
        // an indexed equality refuses empty cells too, so its rows hold every place that counts
        if (const IndexedRows indexed = indexedRows(ev, conditions); indexed.rows) {
            // an index files exactly the cells its equality matches
            if (conditions.size() == 1)
                return val(Value::number(double(indexed.rows->size())));
            for (const int row : *indexed.rows)
                count += allMatch(ev, conditions, row - indexed.top, 0);
            return val(Value::number(double(count)));
        }
        ev.forEachValue(driver, [&](int row, int column, const Value &) {
            count += allMatch(ev, conditions, row - driver.row1, column - driver.column1);
        });
        return val(Value::number(double(count)));
    }
    // every criterion takes an empty cell: all places count but those where a filled cell
    // fails; each filled place is judged once, in the first block where it is filled
    qint64 failing = 0;
    for (size_t i = 0; i < conditions.size(); ++i) {
        const Area a = conditions[i].area;
        ev.forEachValue(a, [&](int row, int column, const Value &) {
            const int dr = row - a.row1, dc = column - a.column1;
            for (size_t j = 0; j < i; ++j) {
                const Area &b = conditions[j].area;
                if (!ev.cells().value(b.sheet, b.row1 + dr, b.column1 + dc).isEmpty())
                    return;
            }
            failing += !allMatch(ev, conditions, dr, dc);
        });
    }
    return val(Value::number(double(first.cellCount() - failing)));
}

Operand fnIf(FormulaEvaluator &ev, Args args)
{
    const Value c = ev.scalar(args[0]);
    if (c.isError())
        return val(c);
    const auto b = toBoolean(c);
    if (!b)
        return val(errorValue());
    if (*b)
        return args.size() > 1 ? ev.operand(args[1]) : val(Value::boolean(true));
    if (args.size() < 3)
        return val(Value::boolean(false));
    return ev.operand(args[2]);
}

Operand fnIfError(FormulaEvaluator &ev, Args args)
{
    const Value v = ev.scalar(args[0]);
    return v.isError() ? ev.operand(args[1]) : val(v);
}

Operand andOr(FormulaEvaluator &ev, Args args, bool isAnd)
{
    bool result = isAnd, any = false;
    for (int node : args) {
        const Operand op = ev.operand(node);
        if (op.isArea) {
            Value error;
            ev.forEachValue(op.area, [&](int, int, const Value &v) {
                if (v.isError() && error.isEmpty())
                    error = v;
                if (v.isNumber() || v.isBoolean()) {
                    any = true;
                    result = isAnd ? (result && v.asBoolean()) : (result || v.asBoolean());
                }
            });
            if (error.isError())
                return val(error);
            continue;
        }
        if (op.value.isError())
            return val(op.value);
        if (op.value.isEmpty())
            continue;
        const auto b = toBoolean(op.value);
        if (!b)
            return val(errorValue());
        any = true;
        result = isAnd ? (result && *b) : (result || *b);
    }
    return val(any ? Value::boolean(result) : errorValue());
}

Operand fnAnd(FormulaEvaluator &ev, Args args)
{
    return andOr(ev, args, true);
}

Operand fnOr(FormulaEvaluator &ev, Args args)
{
    return andOr(ev, args, false);
}

Operand fnNot(FormulaEvaluator &ev, Args args)
{
    const Value v = ev.scalar(args[0]);
    if (v.isError())
        return val(v);
    const auto b = toBoolean(v);
    return val(b ? Value::boolean(!*b) : errorValue());
}

enum class Rounding
{
    Nearest,
    Up,
    Down
};

Operand round(FormulaEvaluator &ev, Args args, Rounding mode)
{
    Value error;
    const auto x = numberArg(ev, args[0], error);
    const auto d = numberArg(ev, args[1], error);
    if (!x || !d)
        return val(error);
    const int digits = int(std::trunc(*d));
    const double scale = std::pow(10.0, std::abs(digits));
    // the 15 digits that the user sees decide, not the binary tail: ROUND(2.675,2) is 2.68
    const double scaled = toSignificant15(digits >= 0 ? *x * scale : *x / scale);
    const double magnitude = std::abs(scaled);
    double r = mode == Rounding::Nearest ? std::floor(magnitude + 0.5)
               : mode == Rounding::Up    ? std::ceil(magnitude)
                                         : std::floor(magnitude);
    r = std::copysign(r, scaled);
    return val(numberResult(digits >= 0 ? r / scale : r * scale));
}

Operand fnRound(FormulaEvaluator &ev, Args args)
{
    return round(ev, args, Rounding::Nearest);
}

Operand fnRoundUp(FormulaEvaluator &ev, Args args)
{
    return round(ev, args, Rounding::Up);
}

Operand fnRoundDown(FormulaEvaluator &ev, Args args)
{
    return round(ev, args, Rounding::Down);
}

template <typename F> Operand unaryNumber(FormulaEvaluator &ev, Args args, F &&f)
{
    Value error;
    const auto x = numberArg(ev, args[0], error);
    return val(x ? numberResult(f(*x)) : error);
}

Operand fnInt(FormulaEvaluator &ev, Args args)
{
    return unaryNumber(ev, args, [](double x) { return std::floor(x); });
}

Operand fnAbs(FormulaEvaluator &ev, Args args)
{
    return unaryNumber(ev, args, [](double x) { return std::abs(x); });
}

Operand fnMod(FormulaEvaluator &ev, Args args)
{
    Value error;
    const auto a = numberArg(ev, args[0], error);
    const auto b = numberArg(ev, args[1], error);
    if (!a || !b)
        return val(error);
    if (*b == 0)
        return val(errorDivZero());
    // the result takes the divisor's sign
    return val(numberResult(*a - *b * std::floor(*a / *b)));
}

Operand fnIsBlank(FormulaEvaluator &ev, Args args)
{
    return val(Value::boolean(ev.scalar(args[0]).isEmpty()));
}

Operand fnIsNumber(FormulaEvaluator &ev, Args args)
{
    return val(Value::boolean(ev.scalar(args[0]).isNumber()));
}

Operand fnIsText(FormulaEvaluator &ev, Args args)
{
    return val(Value::boolean(ev.scalar(args[0]).isText()));
}

Operand fnIsError(FormulaEvaluator &ev, Args args)
{
    return val(Value::boolean(ev.scalar(args[0]).isError()));
}

Operand fnTrue(FormulaEvaluator &, Args)
{
    return val(Value::boolean(true));
}

Operand fnFalse(FormulaEvaluator &, Args)
{
    return val(Value::boolean(false));
}

Operand fnNa(FormulaEvaluator &, Args)
{
    return val(errorNA());
}

Operand fnLen(FormulaEvaluator &ev, Args args)
{
    Value error;
    const auto t = textArg(ev, args[0], error);
    return val(t ? Value::number(double(t->size())) : error);
}

// LEFT and RIGHT: the count defaults to 1 and may not be negative.
Operand leftRight(FormulaEvaluator &ev, Args args, bool left)
{
    Value error;
    const auto t = textArg(ev, args[0], error);
    if (!t)
        return val(error);
    double n = 1;
    if (args.size() > 1) {
        const auto count = numberArg(ev, args[1], error);
        if (!count)
            return val(error);
        n = std::trunc(*count);
    }
    if (n < 0)
        return val(errorValue());
    const qsizetype k = qsizetype(std::min<double>(n, double(t->size())));
    return val(Value::text(left ? t->left(k) : t->right(k)));
}

Operand fnLeft(FormulaEvaluator &ev, Args args)
{
    return leftRight(ev, args, true);
}

Operand fnRight(FormulaEvaluator &ev, Args args)
{
    return leftRight(ev, args, false);
}

Operand fnMid(FormulaEvaluator &ev, Args args)
{
    Value error;
    const auto t = textArg(ev, args[0], error);
    const auto start = numberArg(ev, args[1], error);
    const auto count = numberArg(ev, args[2], error);
    if (!t || !start || !count)
        return val(error);
    const double s = std::trunc(*start), n = std::trunc(*count);
    if (s < 1 || n < 0)
        return val(errorValue());
    if (s > double(t->size()))
        return val(Value::text(QString()));
    return val(Value::text(t->mid(qsizetype(s) - 1, qsizetype(std::min<double>(n, 1e9)))));
}

Operand fnTrim(FormulaEvaluator &ev, Args args)
{
    Value error;
    const auto t = textArg(ev, args[0], error);
    if (!t)
        return val(error);
    // only the space character: runs inside become one, none at the ends
    QString out;
    out.reserve(t->size());
    for (QChar c : *t) {
        if (c == u' ' && (out.isEmpty() || out.back() == u' '))
            continue;
        out += c;
    }
    if (out.endsWith(u' '))
        out.chop(1);
    return val(Value::text(out));
}

Operand fnUpper(FormulaEvaluator &ev, Args args)
{
    Value error;
    const auto t = textArg(ev, args[0], error);
    return val(t ? Value::text(t->toUpper()) : error);
}

Operand fnLower(FormulaEvaluator &ev, Args args)
{
    Value error;
    const auto t = textArg(ev, args[0], error);
    return val(t ? Value::text(t->toLower()) : error);
}

Operand fnConcatenate(FormulaEvaluator &ev, Args args)
{
    QString out;
    for (int node : args) {
        Value error;
        const auto t = textArg(ev, node, error);
        if (!t)
            return val(error);
        out += *t;
    }
    return val(out.size() > kMaxTextLength ? errorValue() : Value::text(out));
}

// CONCAT also takes blocks, row by row.
Operand fnConcat(FormulaEvaluator &ev, Args args)
{
    QString out;
    for (int node : args) {
        const Operand op = ev.operand(node);
        if (!op.isArea) {
            if (op.value.isError())
                return val(op.value);
            out += toText(op.value);
            continue;
        }
        const Area a = ev.usedPart(op.area);
        for (int r = a.row1; r <= a.row2; ++r) {
            for (int c = a.column1; c <= a.column2; ++c) {
                const Value v = ev.cells().value(a.sheet, r, c);
                if (v.isError())
                    return val(v);
                out += toText(v);
            }
        }
    }
    return val(out.size() > kMaxTextLength ? errorValue() : Value::text(out));
}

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

// Dates are serial numbers of days: 1 is 1900-01-01, and 60 the 1900-02-29 that spreadsheets
// have always counted, so serials from 61 on are days since 1899-12-30.
constexpr qint64 kEpochJulian = 2415019; // 1899-12-30

std::optional<double> serialOf(int year, int month, int day)
{
    const QDate first(year, month, 1);
    if (!first.isValid())
        return std::nullopt;
    double serial = double(first.toJulianDay() - kEpochJulian) + day - 1;
    if (serial < 61)
        serial -= 1;
    return serial;
}

Operand fnDate(FormulaEvaluator &ev, Args args)
{
    Value error;
    const auto y = numberArg(ev, args[0], error);
    const auto m = numberArg(ev, args[1], error);
    const auto d = numberArg(ev, args[2], error);
    if (!y || !m || !d)
        return val(error);
    qint64 year = qint64(std::trunc(*y));
    if (year >= 0 && year < 1900)
        year += 1900;
    const qint64 months = year * 12 + qint64(std::trunc(*m)) - 1;
    year = months >= 0 ? months / 12 : (months - 11) / 12;
    const int month = int(months - year * 12) + 1;
    if (year < 1900 || year > 9999)
        return val(errorNum());
    const auto serial = serialOf(int(year), month, int(std::trunc(*d)));
    if (!serial || *serial < 0 || *serial > 2958465)
        return val(errorNum());
    return val(Value::number(*serial));
}

// Year, month and day of a serial; nullopt outside 0..9999-12-31.
std::optional<QDate> dateOf(double serial, int &day)
{
    if (serial < 0 || serial >= 2958466)
        return std::nullopt;
    const qint64 s = qint64(std::floor(serial));
    if (s == 0) {
        day = 0;
        return QDate(1900, 1, 1);
    }
    if (s == 60) {
        day = 29;
        return QDate(1900, 2, 1);
    }
    const QDate d = QDate::fromJulianDay(kEpochJulian + s + (s < 60 ? 1 : 0));
    day = d.day();
    return d;
}

template <typename F> Operand datePart(FormulaEvaluator &ev, Args args, F &&part)
{
    Value error;
    const auto s = numberArg(ev, args[0], error);
    if (!s)
        return val(error);
    int day = 0;
    const auto d = dateOf(*s, day);
    return val(d ? Value::number(part(*d, day)) : errorNum());
}

Operand fnYear(FormulaEvaluator &ev, Args args)
{
    return datePart(ev, args, [](const QDate &d, int) { return d.year(); });
}

Operand fnMonth(FormulaEvaluator &ev, Args args)
{
    return datePart(ev, args, [](const QDate &d, int) { return d.month(); });
}

Operand fnDay(FormulaEvaluator &ev, Args args)
{
    return datePart(ev, args, [](const QDate &, int day) { return day; });
}

Operand fnToday(FormulaEvaluator &ev, Args)
{
    const QDate d = ev.now().date();
    return val(Value::number(*serialOf(d.year(), d.month(), d.day())));
}

Operand fnNow(FormulaEvaluator &ev, Args)
{
    const QDateTime now = ev.now();
    const QDate d = now.date();
    const double fraction = now.time().msecsSinceStartOfDay() / 86400000.0;
    return val(Value::number(*serialOf(d.year(), d.month(), d.day()) + fraction));
}

constexpr int kMany = 255;

// Sorted by name for the binary search.
constexpr FunctionEntry kFunctions[] = {
    {"ABS", 1, 1, fnAbs},
    {"AND", 1, kMany, fnAnd},
    {"AVERAGE", 1, kMany, fnAverage},
    {"AVERAGEIF", 2, 3, fnAverageIf},
    {"CONCAT", 1, kMany, fnConcat},
    {"CONCATENATE", 1, kMany, fnConcatenate},
    {"COUNT", 1, kMany, fnCount},
    {"COUNTA", 1, kMany, fnCountA},
    {"COUNTBLANK", 1, 1, fnCountBlank},
    {"COUNTIF", 2, 2, countIfs},
    {"COUNTIFS", 2, kMany, countIfs},
    {"DATE", 3, 3, fnDate},
    {"DAY", 1, 1, fnDay},
    {"FALSE", 0, 0, fnFalse},
    {"HLOOKUP", 3, 4, fnHLookup},
    {"IF", 1, 3, fnIf},
    {"IFERROR", 2, 2, fnIfError},
    {"INDEX", 2, 3, fnIndex},
    {"INT", 1, 1, fnInt},
    {"ISBLANK", 1, 1, fnIsBlank},
    {"ISERROR", 1, 1, fnIsError},
    {"ISNUMBER", 1, 1, fnIsNumber},
    {"ISTEXT", 1, 1, fnIsText},
    {"LEFT", 1, 2, fnLeft},
    {"LEN", 1, 1, fnLen},
    {"LOWER", 1, 1, fnLower},
    {"MATCH", 2, 3, fnMatch},
    {"MAX", 1, kMany, fnMax},
    {"MID", 3, 3, fnMid},
    {"MIN", 1, kMany, fnMin},
    {"MOD", 2, 2, fnMod},
    {"MONTH", 1, 1, fnMonth},
    {"NA", 0, 0, fnNa},
    {"NOT", 1, 1, fnNot},
    {"NOW", 0, 0, fnNow},
    {"OR", 1, kMany, fnOr},
    {"RIGHT", 1, 2, fnRight},
    {"ROUND", 2, 2, fnRound},
    {"ROUNDDOWN", 2, 2, fnRoundDown},
    {"ROUNDUP", 2, 2, fnRoundUp},
    {"SUM", 1, kMany, fnSum},
    {"SUMIF", 2, 3, fnSumIf},
    {"SUMIFS", 3, kMany, fnSumIfs},
    {"TODAY", 0, 0, fnToday},
    {"TRIM", 1, 1, fnTrim},
    {"TRUE", 0, 0, fnTrue},
    {"UPPER", 1, 1, fnUpper},
    {"VLOOKUP", 3, 4, fnVLookup},
    {"YEAR", 1, 1, fnYear},
};

constexpr bool sortedByName()
{
    for (size_t i = 1; i < std::size(kFunctions); ++i) {
        if (std::string_view(kFunctions[i - 1].name) >= std::string_view(kFunctions[i].name))
            return false;
    }
    return true;
}
static_assert(sortedByName(), "kFunctions must stay sorted by name");

} // namespace

const FunctionEntry *findFunction(QStringView name)
{
    const auto *begin = std::begin(kFunctions), *end = std::end(kFunctions);
    const auto *it = std::lower_bound(begin, end, name, [](const FunctionEntry &e, QStringView n) {
        return QString::compare(QLatin1String(e.name), n, Qt::CaseInsensitive) < 0;
    });
    if (it == end || QString::compare(QLatin1String(it->name), name, Qt::CaseInsensitive) != 0)
        return nullptr;
    return it;
}

} // namespace spreadsheet::formula
