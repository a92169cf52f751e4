#pragma once

#include "spreadsheet/xlsx/CellDataReader.h"
#include "spreadsheet/xlsx/CellStore.h"
#include "spreadsheet/xlsx/Package.h"
#include "spreadsheet/xlsx/SheetParser.h"

#include <vector>

namespace spreadsheet {
class StringPool;
class Worksheet;
} // namespace spreadsheet

namespace spreadsheet::xlsx {

// Reads one worksheet part in a single pass: its cells go into the worksheet, and the
// XML before and after the cell data, row formats and the places the writer edits go into the
// package's sheet record. The parser (libxml2, and the row scanner for plain cell data) hands
// the cell data to the cell data reader, which puts the cells in the store.
class SheetReader
{
public:
    // What all worksheets of a package may make the model hold.
    using Budget = CellBudget;
    using Source = SaxParser::Source;

    SheetReader(QString partName, Worksheet &sheet, StringPool &strings,
                const std::vector<quint32> &sharedStrings, Package::Sheet &record, Budget &budget);
    ~SheetReader();
    SheetReader(const SheetReader &) = delete;
    SheetReader &operator=(const SheetReader &) = delete;

    // The whole part, pulled from source.
    Status read(const Source &source);
    // Or pushed: the part's bytes in order, then end().
    Status read(const char *data, qsizetype size);
    Status end();
    // The rows read by the row scanner rather than libxml2.
    qint64 scannedRows() const { return m_parser.scannedRows(); }

private:
    Status complete();

    Package::Sheet &m_record;
    CellStore m_store;
    CellDataReader m_cells;
    SheetParser m_parser;
};

} // namespace spreadsheet::xlsx
