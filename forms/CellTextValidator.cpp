/*
 * Judges length alone and never returns Intermediate, so a longer edit is refused outright.
 */
#include "forms/CellTextValidator.h"

#include "spreadsheet/model/CellAddress.h"

QValidator::State CellTextValidator::validate(QString &input, int &) const
{
    return input.size() > spreadsheet::kMaxTextLength ? Invalid : Acceptable;
}
