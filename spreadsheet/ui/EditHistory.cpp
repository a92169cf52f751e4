#include "spreadsheet/ui/EditHistory.h"

#include "spreadsheet/book/Workbook.h"
#include "spreadsheet/model/Worksheet.h"
#include "spreadsheet/ui/CellsCommand.h"
#include "spreadsheet/ui/RowsCommand.h"
#include "spreadsheet/ui/SheetActions.h"

#include <QScopeGuard>

namespace spreadsheet {

EditHistory::EditHistory(QObject *parent) : QObject(parent)
{
    // A step may hold a cleared column of a million cells.
    m_stack.setUndoLimit(kSteps);
}

void EditHistory::record(Worksheet *sheet, std::vector<CellRef> cells, const QString &text,
                         const std::function<void()> &change)
{
    const bool block = cells.size() > 1;
    begin(sheet, std::move(cells), text);
    // a change that fails midway is kept, as far as it got, like any user action
    const auto finish = qScopeGuard([this] { end(); });
    const UserAction action(block ? sheet->Parent() : nullptr, SheetActions::BlockEdit);
    change();
}

void EditHistory::begin(Worksheet *sheet, std::vector<CellRef> cells, const QString &text)
{
    m_pending.emplace(Pending{sheet, CellChanges(*sheet, std::move(cells)), text});
}

void EditHistory::end()
{
    if (!m_pending)
        return;
    Pending pending = std::move(*m_pending);
    m_pending.reset();
    pending.changes.finish(*pending.sheet);
    if (pending.changes.empty())
        return;
    m_stack.push(new CellsCommand(
        pending.sheet, std::move(pending.changes), pending.text,
        [this](Worksheet *sheet, RangeRef block) { emit restored(sheet, block); }));
}

bool EditHistory::moveRows(Worksheet *sheet, bool insert, int first, int count, const QString &text)
{
    auto *command = new RowsCommand(
        sheet, insert ? RowsCommand::Kind::Insert : RowsCommand::Kind::Remove, first, count, text,
        [this](Worksheet *shown, RangeRef block) { emit restored(shown, block); });
    m_stack.push(command); // runs it; an obsolete one is dropped at once
    return m_stack.count() > 0 && m_stack.command(m_stack.index() - 1) == command;
}

void EditHistory::clear()
{
    m_pending.reset();
    m_stack.clear();
}

} // namespace spreadsheet
