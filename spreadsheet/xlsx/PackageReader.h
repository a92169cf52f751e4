#pragma once

#include "spreadsheet/Error.h"

#include <QByteArray>

namespace spreadsheet {
class Workbook;
}

namespace spreadsheet::xlsx {

// Reads a plain .xlsx package into an empty workbook: worksheets in workbook order, their cells,
// and the untouched parts for writing back.
class PackageReader
{
public:
    static Status read(const QByteArray &zip, Workbook &book);
};

} // namespace spreadsheet::xlsx
