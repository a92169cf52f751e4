/*
 * Carries out one undoable insertion or removal of whole rows. `redo` keeps the removed cells and
 * the row layout, then moves the rows with `Workbook::moveRows`, which returns the formulas it
 * rewrote. `undo` moves the rows back, then writes back the layout, the removed cells and those
 * formulas. Both run under a progress dialog and a RowsEdit user action, and both report the row
 * block through the `m_shown` callback.
 */
#include "spreadsheet/ui/RowsCommand.h"

#include "spreadsheet/book/Workbook.h"
#include "spreadsheet/model/Worksheet.h"
#include "spreadsheet/ui/SheetActions.h"
#include "spreadsheet/ui/WorkProgress.h"

#include <QApplication>
#include <algorithm>

namespace spreadsheet {

namespace {

// Every row below the first moves, and the formulas that read them are rewritten: on a sheet of
// years of movements that takes a while.
qint64 cellsMoving(const Worksheet &sheet, int first)
{
    // Rows from `first` to the last used row, times the used columns. With lastRow 500, first 101
    // and 10 columns this gives 3990; a `first` past the last row gives 0.
    return std::max<qint64>(0, qint64(sheet.lastRow()) - first) * sheet.lastColumn();
}

} // namespace

RowsCommand::RowsCommand(Worksheet *sheet, Kind kind, int first, int count, const QString &text,
                         Shown shown)
    : QUndoCommand(text), m_sheet(sheet), m_kind(kind), m_first(first), m_count(count),
      m_shown(std::move(shown))
{
}

void RowsCommand::redo()
{
    Workbook *book = m_sheet->Parent();
    WorkProgress progress(text() + QStringLiteral("…"), QApplication::activeWindow(), 0,
                          WorkProgress::startFor(cellsMoving(*m_sheet, m_first)));
    progress.watch(book);
    const UserAction action(book, SheetActions::RowsEdit);
    // What the rows hold is read again at every redo: a posting may have reached them since.
    if (m_kind == Kind::Remove) {
        // The removed cells and the layout must be read before `moveRows` deletes the rows.
        saveRows();
        m_layout = RowMover::layout(*book, *m_sheet);
    }
    // Inserting 3 rows moves the rows below by +3; removing 3 moves them by -3.
    const int delta = m_kind == Kind::Insert ? m_count : -m_count;
    m_made = false;
    if (m_kind == Kind::Insert) {
        // Rows move only when used rows lie at or below `m_first`. If they would pass kMaxRows,
        // the step is marked obsolete so the undo stack can drop it, and `m_made` stays false.
        if (m_sheet->lastRow() >= m_first && m_sheet->lastRow() + m_count > kMaxRows) {
            setObsolete(true);
            return;
        }
        m_layout = RowMover::layout(*book, *m_sheet);
    }
    // Kept so that `undo` can give each rewritten formula its earlier text.
    m_rewritten = book->moveRows(*m_sheet, m_first, delta);
    m_made = true;
    show();
}

void RowsCommand::undo()
{
    // A refused insertion changed nothing, so there is nothing to undo.
    if (!m_made)
        return;
    Workbook *book = m_sheet->Parent();
    {
        WorkProgress progress(text() + QStringLiteral("…"), QApplication::activeWindow(), 0,
                              WorkProgress::startFor(cellsMoving(*m_sheet, m_first)));
        progress.watch(book);
        const UserAction action(book, SheetActions::RowsEdit);
        const int delta = m_kind == Kind::Insert ? -m_count : m_count;
        (void)book->moveRows(*m_sheet, m_first, delta);
        RowMover::restoreLayout(*book, *m_sheet, m_layout);
        if (m_kind == Kind::Remove)
            restoreRows();
        restoreFormulas();
    }
    show();
}

void RowsCommand::saveRows()
{
    // Cleared so that a second redo does not keep the cells twice.
    m_cells.clear();
    const int last = m_first + m_count - 1;
    for (int column = 1; column <= m_sheet->lastColumn(); ++column) {
        const ColumnStore *store = m_sheet->column(column);
        if (!store)
            continue;
        // Each column is read only up to its last used row, and blank slots are skipped.
        for (int row = m_first; row <= std::min(last, store->lastUsedRow()); ++row) {
            const CellSlot *slot = store->find(row);
            if (!slot || slot->isBlank())
                continue;
            m_cells.push_back({row, column, *slot,
                               slot->hasFormula ? m_sheet->formulaText(row, column) : QString()});
        }
    }
}

void RowsCommand::restoreRows()
{
    for (const SavedCell &c : m_cells) {
        // the style first: setValue and setFormula keep the style they find
        m_sheet->setStyle(c.row, c.column, c.slot.style);
        // `mid(1)` drops the first character of the text `formulaText` gave. If the formula is
        // refused, the cell falls through to its plain value.
        if (!c.formula.isEmpty() && m_sheet->setFormula(c.row, c.column, c.formula.mid(1)))
            continue;
        CellSlot value = c.slot;
        // Cleared so that the slot converts as a plain value.
        value.hasFormula = false;
        // An empty slot was kept only for its style, which is already written.
        if (value.kind != CellSlot::Empty)
            m_sheet->setValue(c.row, c.column, m_sheet->slotValue(value));
    }
}

void RowsCommand::restoreFormulas()
{
    Workbook *book = m_sheet->Parent();
    for (const RowMover::FormulaBefore &f : m_rewritten) {
        // the text was read from the workbook: it parses
        (void)book->Worksheets(f.sheet)->setFormula(f.row, f.column, f.text);
    }
}

void RowsCommand::show()
{
    // For example, first 10 and count 3 give rows 10 to 12, from column 1 to the last used column.
    // An empty sheet still gets a width of at least 1.
    if (m_shown)
        m_shown(m_sheet,
                {{m_first, 1}, {m_first + m_count - 1, std::max(1, m_sheet->lastColumn())}});
}

} // namespace spreadsheet
