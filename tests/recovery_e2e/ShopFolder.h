#pragma once

#include "spreadsheet/base/Error.h"
#include "spreadsheet/book/Workbook.h"

#include <QString>
#include <memory>

// A folder standing in for the program's own: the stock workbook zovil.dat with the scripted
// items, encrypted with the password setting of that folder.
class ShopFolder
{
public:
    static spreadsheet::Status create(const QString &folder);
    // The same from a workbook a spreadsheet program made (a plain .xlsx): the scripted items go
    // under its own.
    static spreadsheet::Status createFrom(const QString &folder, const QString &xlsx);
    // The movements sheet as the user sees it and the file keeps it, rows 1 to 12: each cell's
    // value, style and formula, the rows' formats, the tables' rows; one line.
    static QString look(const spreadsheet::Workbook &book);
    static QString workbookPath(const QString &folder);
    static QString password(const QString &folder);
    // The workbook file alone, as any reader would open it (no journal, no lock).
    static spreadsheet::Result<std::unique_ptr<spreadsheet::Workbook>> open(const QString &folder);
};
