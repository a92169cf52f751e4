#include "spreadsheet/formula/functions/TextFunctions.h"

#include "spreadsheet/model/CellAddress.h"

#include <algorithm>
#include <cmath>

namespace spreadsheet::formula::functions {

namespace {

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

} // namespace

Operand fnLen(FormulaEvaluator &ev, Args args)
{
    Value error;
    const auto t = textArg(ev, args[0], error);
    return val(t ? Value::number(double(t->size())) : error);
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

} // namespace spreadsheet::formula::functions
