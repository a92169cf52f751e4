#pragma once

#include "spreadsheet/formula/functions/FunctionArgs.h"

namespace spreadsheet::formula::functions {

// What kind a value is: ISBLANK, ISNUMBER, ISTEXT, ISERROR, NA.
Operand fnIsBlank(FormulaEvaluator &ev, Args args);
Operand fnIsNumber(FormulaEvaluator &ev, Args args);
Operand fnIsText(FormulaEvaluator &ev, Args args);
Operand fnIsError(FormulaEvaluator &ev, Args args);
Operand fnNa(FormulaEvaluator &ev, Args args);

} // namespace spreadsheet::formula::functions
