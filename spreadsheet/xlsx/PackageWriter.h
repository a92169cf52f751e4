#pragma once

#include "spreadsheet/base/Error.h"
#include "spreadsheet/base/ProgressMeter.h"

#include <QByteArray>

namespace spreadsheet {
class Workbook;
}

namespace spreadsheet::xlsx {

// Writes a workbook as a plain .xlsx package: the parts it was read from with the changed cells,
// or a fresh package for a workbook built in memory.
namespace PackageWriter {
Result<QByteArray> write(const Workbook &book, const StepProgress &progress = {});
} // namespace PackageWriter

} // namespace spreadsheet::xlsx
