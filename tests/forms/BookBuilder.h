#pragma once

#include "CellEntry.h"
#include "spreadsheet/book/Workbook.h"

#include <memory>

// Builds a workbook in memory, one list of cells per worksheet, in the order given.
class BookBuilder
{
public:
    static std::unique_ptr<spreadsheet::Workbook> make(const QList<SheetCells> &sheets,
                                                       const QStringList &names = {});
};
