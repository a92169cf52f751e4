/*
 * Runs one worksheet part through the sheet parser, either pulled whole from a source or pushed
 * with read() and then end(). Both paths end in complete(), which fails the part as damaged unless
 * the parser got past the cell data. It then finishes the cell store and puts the record's row
 * formats in row order.
 */
#include "spreadsheet/xlsx/SheetReader.h"

#include <algorithm>

namespace spreadsheet::xlsx {

// Members are built in declaration order (store, cells, parser), so partName can be copied into
// the first two and moved only into the last.
SheetReader::SheetReader(QString partName, Worksheet &sheet, StringPool &strings,
                         const std::vector<quint32> &sharedStrings, Package::Sheet &record,
                         Budget &budget)
    : m_record(record), m_store(partName, sheet, budget),
      m_cells(partName, strings, sharedStrings, record, m_store),
      m_parser(std::move(partName), record, m_cells)
{
}

SheetReader::~SheetReader() = default;

Status SheetReader::read(const Source &source)
{
    if (Status s = m_parser.read(source); !s)
        return s;
    return complete();
}

Status SheetReader::read(const char *data, qsizetype size)
{
    return m_parser.feed(data, size);
}

Status SheetReader::end()
{
    if (Status s = m_parser.finish(); !s)
        return s;
    return complete();
}

Status SheetReader::complete()
{
    if (!m_parser.tailDone())
        return Status(ErrorCode::DamagedFile,
                      m_parser.partName() + QLatin1String(": no sheetData"));
    if (Status s = m_store.finish(); !s)
        return s;
    // The formats are sorted only when out of order; the stable sort keeps formats of one row in
    // the order they were read.
    if (!std::is_sorted(m_record.rowFormats.begin(), m_record.rowFormats.end(),
                        [](const auto &a, const auto &b) { return a.row < b.row; })) {
        std::stable_sort(m_record.rowFormats.begin(), m_record.rowFormats.end(),
                         [](const auto &a, const auto &b) { return a.row < b.row; });
    }
    return {};
}

} // namespace spreadsheet::xlsx
