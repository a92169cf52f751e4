#pragma once

#include "spreadsheet/base/Error.h"
#include "spreadsheet/formula/Formula.h"

#include <QStringView>

namespace spreadsheet::formula {

// Parses formula text as an .xlsx file stores it, without the leading `=`. Error: BadFormula,
// its detail saying what stopped the parse and where.
Result<Formula> parseFormula(QStringView text);

} // namespace spreadsheet::formula
