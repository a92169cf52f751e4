#pragma once

#include "spreadsheet/formula/functions/FunctionArgs.h"

namespace spreadsheet::formula::functions {

// Finding a value in a block and referring into one: VLOOKUP, HLOOKUP, MATCH, INDEX.
Operand fnVLookup(FormulaEvaluator &ev, Args args);
Operand fnHLookup(FormulaEvaluator &ev, Args args);
Operand fnMatch(FormulaEvaluator &ev, Args args);
Operand fnIndex(FormulaEvaluator &ev, Args args);

} // namespace spreadsheet::formula::functions
