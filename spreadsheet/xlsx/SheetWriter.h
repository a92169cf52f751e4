#pragma once

#include "spreadsheet/model/ColumnStore.h"
#include "spreadsheet/xlsx/Package.h"

#include <QByteArray>
#include <QSet>
#include <vector>

namespace spreadsheet {
class Worksheet;
}

namespace spreadsheet::xlsx {

class SharedStringTable;
class XmlOutput;

// Writes a worksheet part piece by piece: the head as read (with the dimension and the
// right-to-left flag brought up to date), cell data built from the model, the tail as read.
class SheetWriter
{
public:
    SheetWriter(const Worksheet &sheet, const Package::Sheet &record,
                const SharedStringTable &strings);

    // Appends the next piece (the head, about a megabyte of rows, or the tail) to out; false
    // once the part is complete.
    bool next(QByteArray &out);
    // Rows behind the pieces given out so far, up to the sheet's last row.
    int rowsDone() const;

    // The head with the given dimension reference and sheet direction.
    static QByteArray head(const Package::Sheet &record, bool rightToLeft,
                           const QByteArray &dimension);

private:
    enum class Stage
    {
        Head,
        Rows,
        Tail,
        Done
    };

    QByteArray dimension() const;
    void writeBand(XmlOutput &o, int band);
    void writeFormattedRowsBefore(XmlOutput &o, int row);
    void nextFormattedRow();
    void writeCell(XmlOutput &o, int row, int column, const CellSlot &slot, bool explicitRef);
    // The rest of a cell with a formula (if any) and a value: `open` ends its start tag.
    void writeValue(XmlOutput &o, const char *open, const QByteArray &escaped);
    const QByteArray &letters(int column);

    const Worksheet &m_sheet;
    const Package::Sheet &m_record;
    const SharedStringTable &m_strings;
    QByteArray m_prefix;
    Stage m_stage = Stage::Head;
    int m_lastRow = 0;
    int m_band = 0;
    std::vector<const ColumnStore *> m_columns; // index column - 1
    std::vector<int> m_active;
    size_t m_formatCursor = 0; // the run of row formats written next
    int m_formatStep = 0;      // the row of that run written next
    QSet<int> m_deadGroups;    // shared formula groups whose master lost its formula
    std::vector<QByteArray> m_letters;
    QByteArray m_formula; // of the cell being written
};

} // namespace spreadsheet::xlsx
