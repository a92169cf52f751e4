#pragma once

#include "spreadsheet/formula/functions/FunctionArgs.h"

namespace spreadsheet::formula::functions {

// Sums, rounding and arithmetic: SUM, ROUND, ROUNDUP, ROUNDDOWN, INT, ABS, MOD.
Operand fnSum(FormulaEvaluator &ev, Args args);
Operand fnRound(FormulaEvaluator &ev, Args args);
Operand fnRoundUp(FormulaEvaluator &ev, Args args);
Operand fnRoundDown(FormulaEvaluator &ev, Args args);
Operand fnInt(FormulaEvaluator &ev, Args args);
Operand fnAbs(FormulaEvaluator &ev, Args args);
Operand fnMod(FormulaEvaluator &ev, Args args);

} // namespace spreadsheet::formula::functions
