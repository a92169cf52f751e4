#pragma once

#include "spreadsheet/formula/functions/FunctionArgs.h"

namespace spreadsheet::formula::functions {

// Texts: LEN, LEFT, RIGHT, MID, TRIM, UPPER, LOWER, CONCATENATE, CONCAT.
Operand fnLen(FormulaEvaluator &ev, Args args);
Operand fnLeft(FormulaEvaluator &ev, Args args);
Operand fnRight(FormulaEvaluator &ev, Args args);
Operand fnMid(FormulaEvaluator &ev, Args args);
Operand fnTrim(FormulaEvaluator &ev, Args args);
Operand fnUpper(FormulaEvaluator &ev, Args args);
Operand fnLower(FormulaEvaluator &ev, Args args);
Operand fnConcatenate(FormulaEvaluator &ev, Args args);
Operand fnConcat(FormulaEvaluator &ev, Args args);

} // namespace spreadsheet::formula::functions
