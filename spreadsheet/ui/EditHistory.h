#pragma once

#include "spreadsheet/model/CellChanges.h"

#include <QObject>
#include <QUndoStack>
#include <functional>
#include <optional>
#include <vector>

namespace spreadsheet {

class Worksheet;

// The undo and redo of the spreadsheet window: every change made in the window is one step, which
// keeps what its cells held before and after. Changes made elsewhere (a posting of the main
// window) are no steps; undoing a step writes back what its cells held before it all the same.
class EditHistory : public QObject
{
    Q_OBJECT
public:
    static constexpr int kSteps = 100;

    explicit EditHistory(QObject *parent = nullptr);

    QUndoStack *stack() { return &m_stack; }

    // Runs `change`, which writes some of `cells` of the sheet, and keeps it as one step named
    // `text`. A change of more than one cell is one user action: the recovery journal keeps it
    // whole and the formulas are computed once, after it.
    void record(Worksheet *sheet, std::vector<CellRef> cells, const QString &text,
                const std::function<void()> &change);
    // The same for a change run by someone else, such as the grid's model: begin just before it,
    // end just after it.
    void begin(Worksheet *sheet, std::vector<CellRef> cells, const QString &text);
    void end();

    // Inserts `count` rows before `first` (insert) or removes rows first..first + count - 1, as
    // one step. False when an insertion would push cells past the last row: nothing moved.
    bool moveRows(Worksheet *sheet, bool insert, int first, int count, const QString &text);

    // Forgets every step: the workbook they were made to is no longer shown.
    void clear();

signals:
    // An undo or redo wrote these cells.
    void restored(spreadsheet::Worksheet *sheet, spreadsheet::RangeRef block);

private:
    struct Pending
    {
        Worksheet *sheet;
        CellChanges changes;
        QString text;
    };

    QUndoStack m_stack;
    std::optional<Pending> m_pending;
};

} // namespace spreadsheet
