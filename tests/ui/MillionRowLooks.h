#pragma once

#include "spreadsheet/model/CellAddress.h"
#include "spreadsheet/xlsx/Package.h"

// A sheet's row looks as LibreOffice writes them for a sheet of every row: each row with its
// height, nearly all the default, every thousandth hidden.
inline spreadsheet::xlsx::Package::Sheet millionRowLooks(int rows = spreadsheet::kMaxRows)
{
    spreadsheet::xlsx::Package::Sheet record;
    record.head = "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
                  "<sheetFormatPr defaultRowHeight=\"12.8\"/>";
    record.tail = "</worksheet>";
    const QByteArray plain = " ht=\"12.8\" hidden=\"false\" customHeight=\"false\"";
    const QByteArray hidden = " ht=\"12.8\" hidden=\"true\" customHeight=\"false\"";
    record.rowFormats.reserve(size_t(rows));
    for (int row = 1; row <= rows; ++row)
        record.rowFormats.push_back({row, row % 1000 == 0 ? hidden : plain});
    return record;
}
