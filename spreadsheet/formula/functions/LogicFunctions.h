#pragma once

#include "spreadsheet/formula/functions/FunctionArgs.h"

namespace spreadsheet::formula::functions {

// Truth values and choosing: IF, IFERROR, AND, OR, NOT, TRUE, FALSE.
Operand fnIf(FormulaEvaluator &ev, Args args);
Operand fnIfError(FormulaEvaluator &ev, Args args);
Operand fnAnd(FormulaEvaluator &ev, Args args);
Operand fnOr(FormulaEvaluator &ev, Args args);
Operand fnNot(FormulaEvaluator &ev, Args args);
Operand fnTrue(FormulaEvaluator &ev, Args args);
Operand fnFalse(FormulaEvaluator &ev, Args args);

} // namespace spreadsheet::formula::functions
