#pragma once

#include "spreadsheet/formula/functions/FunctionArgs.h"

namespace spreadsheet::formula::functions {

// Dates and times as serial numbers of days: DATE, YEAR, MONTH, DAY, TODAY, NOW.
Operand fnDate(FormulaEvaluator &ev, Args args);
Operand fnYear(FormulaEvaluator &ev, Args args);
Operand fnMonth(FormulaEvaluator &ev, Args args);
Operand fnDay(FormulaEvaluator &ev, Args args);
Operand fnToday(FormulaEvaluator &ev, Args args);
Operand fnNow(FormulaEvaluator &ev, Args args);

} // namespace spreadsheet::formula::functions
