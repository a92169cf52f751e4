#include "spreadsheet/formula/functions/InformationFunctions.h"

namespace spreadsheet::formula::functions {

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

Operand fnNa(FormulaEvaluator &, Args)
{
    return val(errorNA());
}

} // namespace spreadsheet::formula::functions
