#pragma once

#include "spreadsheet/model/CellAddress.h"
#include "spreadsheet/model/ColumnStore.h"
#include "spreadsheet/model/RowMover.h"

#include <QString>
#include <QUndoCommand>
#include <functional>
#include <vector>

namespace spreadsheet {

class Worksheet;

// One step of the spreadsheet window's undo that inserts or removes whole rows. Unlike a cell
// step it is made by its first redo. A removal keeps what the rows held (values, formulas,
// styles), how the file laid them out, and the formulas elsewhere that it rewrote; its undo
// inserts the rows again and writes all of that back, so that the workbook is as it was.
class RowsCommand : public QUndoCommand
{
public:
    using Shown = std::function<void(Worksheet *sheet, RangeRef block)>;
    enum class Kind
    {
        Insert,
        Remove
    };

    RowsCommand(Worksheet *sheet, Kind kind, int first, int count, const QString &text,
                Shown shown);

    void undo() override;
    void redo() override;

    // Whether the last redo went through (an insertion can find the sheet full).
    bool made() const { return m_made; }

private:
    struct SavedCell
    {
        int row = 0;
        int column = 0;
        CellSlot slot; // its text an index into the workbook's strings, which keep every text
        QString formula;
    };

    void saveRows();
    void restoreRows();
    void restoreFormulas();
    void show();

    Worksheet *m_sheet;
    Kind m_kind;
    int m_first;
    int m_count;
    Shown m_shown;
    bool m_made = false;
    std::vector<SavedCell> m_cells;
    RowMover::Layout m_layout;
    std::vector<RowMover::FormulaBefore> m_rewritten;
};

} // namespace spreadsheet
