#include "spreadsheet/ui/CellsCommand.h"

#include "spreadsheet/book/Workbook.h"
#include "spreadsheet/model/Worksheet.h"
#include "spreadsheet/ui/SheetActions.h"

namespace spreadsheet {

CellsCommand::CellsCommand(Worksheet *sheet, CellChanges changes, const QString &text, Shown shown)
    : QUndoCommand(text), m_sheet(sheet), m_changes(std::move(changes)), m_shown(std::move(shown))
{
}

void CellsCommand::undo()
{
    write(false);
}

void CellsCommand::redo()
{
    if (m_made) {
        m_made = false;
        return;
    }
    write(true);
}

void CellsCommand::write(bool after)
{
    {
        const UserAction action(m_changes.size() > 1 ? m_sheet->Parent() : nullptr,
                                SheetActions::BlockEdit);
        if (after)
            m_changes.writeAfter(*m_sheet);
        else
            m_changes.writeBefore(*m_sheet);
    }
    if (m_shown)
        m_shown(m_sheet, m_changes.bounds());
}

} // namespace spreadsheet
