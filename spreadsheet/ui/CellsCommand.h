#pragma once

#include "spreadsheet/model/CellChanges.h"

#include <QUndoCommand>
#include <functional>

namespace spreadsheet {

class Worksheet;

// One step of the spreadsheet window's undo: a change to cells of one worksheet, already made
// when the step is pushed. Undo writes back what the cells held before and redo what they held
// after, through Worksheet::setValue and setFormula like any edit, so that every observer of the
// workbook follows; a step of more than one cell is one user action.
class CellsCommand : public QUndoCommand
{
public:
    // Told of the cells an undo or redo wrote, so that the window can show them.
    using Shown = std::function<void(Worksheet *sheet, RangeRef block)>;

    CellsCommand(Worksheet *sheet, CellChanges changes, const QString &text, Shown shown);

    void undo() override;
    void redo() override;

private:
    void write(bool after);

    Worksheet *m_sheet;
    CellChanges m_changes;
    Shown m_shown;
    bool m_made = true; // the first redo finds the change made
};

} // namespace spreadsheet
