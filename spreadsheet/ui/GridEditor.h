#pragma once

#include "spreadsheet/model/CellAddress.h"
#include "spreadsheet/model/Value.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

class QMenu;
class QTableView;
class QWidget;

namespace spreadsheet {

class EditHistory;
class FindBar;
class FormulaBar;
class SheetModel;
class Worksheet;

// The editing of the spreadsheet window's grids: copy, cut and paste of blocks through the
// clipboard, clearing, undo and redo of every change made in the window, find, and going to a
// cell typed into the formula bar. Every write goes through Worksheet::setValue or setFormula,
// the path of any edit, so that the journal, the totals and the formulas follow.
//
// A block copied here and pasted here comes back as it was: values stay values (a text "007"
// stays text) and a formula cell gets its formula's text again, unadjusted. Anything else on the
// clipboard is typed input, cell by cell (Value::fromTyped): a text that starts with `=` stays
// text there, so that data pasted from elsewhere never turns into formulas by accident. Cut
// copies and empties the cells at once, as one step of undo.
class GridEditor : public QObject
{
    Q_OBJECT
public:
    // `window` holds the grids and parents the message boxes; the bars are its own.
    GridEditor(QWidget *window, FormulaBar *formulaBar, FindBar *findBar);
    ~GridEditor() override;

    EditHistory *history() const { return m_history; }
    // Undo, redo, cut, copy, paste, row insertion and removal, find and find next, with their
    // keys.
    void addActions(QMenu *menu);
    // What closes an open cell editor and keeps what it holds, before a block changes.
    void setCommitEdit(std::function<void()> commitEdit) { m_commitEdit = std::move(commitEdit); }
    // The grid that the actions work on: the current sheet's. Null for none.
    void setView(QTableView *view);
    // Keeps the edits typed into the model's cells (or the formula bar) for undo.
    void watch(SheetModel *model);
    // Another workbook is shown: nothing to undo, nothing of it copied.
    void forget();

    void copy();
    void cut();
    void paste();
    // Inserts as many empty rows as the current block spans, above it; removes the rows the
    // current block spans. One step each; the rows below move and formulas follow them.
    void insertRows();
    void removeRows();
    // Empties the cells of the view's selection, as one step.
    void clear(QTableView *view);
    // Selects the next cell after the current one whose shown text holds `text`, or tells that
    // none does.
    bool findNext(const QString &text);
    // Selects the block of the current grid, its first cell current, and scrolls to it.
    void show(RangeRef block);

private:
    struct Copied
    {
        QByteArray token; // on the clipboard while it still holds this copy
        // by row, then column, of the block; the formula's text with its `=`, or empty
        std::vector<std::vector<std::pair<Value, QString>>> cells;
    };

    SheetModel *model() const;
    std::optional<RangeRef> selectedBlock() const;
    std::optional<RangeRef> copyBlock() const;
    // The rows of the current block, inserted above it or removed; false when the sheet is full.
    bool moveRows(bool insert, const QString &text);
    void clearBlocks(SheetModel *model, const std::vector<RangeRef> &blocks, const QString &text);
    void commitEdit();

    QWidget *m_window;
    FormulaBar *m_formulaBar;
    FindBar *m_findBar;
    EditHistory *m_history;
    QPointer<QTableView> m_view;
    std::function<void()> m_commitEdit;
    std::optional<Copied> m_copied;
};

} // namespace spreadsheet
