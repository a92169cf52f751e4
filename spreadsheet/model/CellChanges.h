#pragma once

#include "spreadsheet/model/CellAddress.h"
#include "spreadsheet/model/ColumnStore.h"

#include <QHash>
#include <QString>
#include <vector>

namespace spreadsheet {

class Worksheet;

// What one change made to cells of a worksheet: each cell's content before and after, as the user
// entered it (a value, or a formula's text), so that the change can be taken back and made again
// through Worksheet::setValue and setFormula like any edit. A content is kept as a slot whose text
// is an index into the workbook's strings (which keep every text they were given), so that
// clearing a column of a million rows stays affordable.
class CellChanges
{
public:
    // Reads what `cells` hold before the change.
    CellChanges(const Worksheet &sheet, std::vector<CellRef> cells);
    // Reads what the cells hold after the change, and forgets those it left as they were.
    void finish(const Worksheet &sheet);

    bool empty() const { return m_cells.empty(); }
    qsizetype size() const { return qsizetype(m_cells.size()); }
    // The smallest block holding every changed cell.
    RangeRef bounds() const;

    // Writes back what the cells held before the change, or after it. A cell that holds it
    // already is left alone; one changed since by someone else gets it all the same.
    void writeBefore(Worksheet &sheet) const { write(sheet, m_before); }
    void writeAfter(Worksheet &sheet) const { write(sheet, m_after); }

private:
    // What a cell holds: its value, and its formula's text without the `=` (empty for none).
    struct Content
    {
        CellSlot slot; // value kind and payload only
        QString formula;
        bool operator==(const Content &other) const;
    };
    struct Contents
    {
        std::vector<CellSlot> values;
        QHash<qsizetype, QString> formulas; // by cell index
        Content at(qsizetype i) const { return {values[size_t(i)], formulas.value(i)}; }
        void append(const Content &content);
    };
    static Content contentOf(const Worksheet &sheet, CellRef cell);
    void write(Worksheet &sheet, const Contents &contents) const;

    std::vector<CellRef> m_cells;
    Contents m_before;
    Contents m_after;
};

} // namespace spreadsheet
