#pragma once

#include "spreadsheet/formula/functions/FunctionArgs.h"

namespace spreadsheet::formula::functions {

// Counting and the figures of a set of numbers: AVERAGE, MIN, MAX, COUNT, COUNTA,
// COUNTBLANK.
Operand fnAverage(FormulaEvaluator &ev, Args args);
Operand fnMin(FormulaEvaluator &ev, Args args);
Operand fnMax(FormulaEvaluator &ev, Args args);
Operand fnCount(FormulaEvaluator &ev, Args args);
Operand fnCountA(FormulaEvaluator &ev, Args args);
Operand fnCountBlank(FormulaEvaluator &ev, Args args);

} // namespace spreadsheet::formula::functions
