#pragma once

#include "spreadsheet/base/Error.h"

#include <QByteArray>

namespace spreadsheet {
class Workbook;
}

namespace spreadsheet::xlsx {

// Reads a plain .xlsx package into an empty workbook: worksheets in workbook order, their cells,
// and the untouched parts for writing back.
namespace PackageReader {
Status read(const QByteArray &zip, Workbook &book);
} // namespace PackageReader

} // namespace spreadsheet::xlsx
