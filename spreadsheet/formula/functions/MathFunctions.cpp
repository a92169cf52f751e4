#include "spreadsheet/formula/functions/MathFunctions.h"

#include <cmath>

namespace spreadsheet::formula::functions {

namespace {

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

template <typename F> Operand unaryNumber(FormulaEvaluator &ev, Args args, F &&f)
{
    Value error;
    const auto x = numberArg(ev, args[0], error);
    return val(x ? numberResult(f(*x)) : error);
}

} // namespace

Operand fnSum(FormulaEvaluator &ev, Args args)
{
    double sum = 0;
    const Value error = forEachNumber(ev, args, [&](double n) { sum += n; });
    return val(error.isError() ? error : numberResult(sum));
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

} // namespace spreadsheet::formula::functions
