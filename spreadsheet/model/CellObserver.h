#pragma once

#include "spreadsheet/model/Value.h"

#include <QString>

namespace spreadsheet {

class Workbook;
class Worksheet;

// Told of every change the program or the user makes to a cell of an open workbook (not of
// cells loaded from a file).
class CellObserver
{
public:
    virtual ~CellObserver() = default;
    virtual void cellChanged(Worksheet &sheet, int row, int column, const Value &before,
                             const Value &after) = 0;
    // A formula was entered into a cell; `after` is its computed value. By default a change
    // like any other.
    virtual void formulaEntered(Worksheet &sheet, int row, int column, const QString &text,
                                const Value &before, const Value &after)
    {
        Q_UNUSED(text);
        cellChanged(sheet, row, column, before, after);
    }
    // A formula's computed value changed because of a change to what it reads. Not a change of
    // its own: the formula stays, and the journal has no business with it.
    virtual void resultChanged(Worksheet &sheet, int row, int column, const Value &before,
                               const Value &after)
    {
        Q_UNUSED(sheet);
        Q_UNUSED(row);
        Q_UNUSED(column);
        Q_UNUSED(before);
        Q_UNUSED(after);
    }
    // Whole rows moved: `delta` rows inserted before `first`, or (delta < 0) rows first to
    // first - delta - 1 removed. The cells below moved with them; formulas were rewritten and
    // computed again. No cellChanged is told for the moved cells.
    virtual void rowsMoved(Worksheet &sheet, int first, int delta)
    {
        Q_UNUSED(sheet);
        Q_UNUSED(first);
        Q_UNUSED(delta);
    }
    // A user action (UserAction) closed: the changes since it began belong together.
    virtual void actionEnded(Workbook &book, quint32 kind)
    {
        Q_UNUSED(book);
        Q_UNUSED(kind);
    }
    // The workbook was written to its file.
    virtual void workbookSaved(Workbook &book) { Q_UNUSED(book); }
    // Workbook::Saved() turned: a change after a save, or a save after changes.
    virtual void savedChanged(Workbook &book) { Q_UNUSED(book); }
    // The workbook is going away; the observer must not touch it afterwards.
    virtual void workbookClosing(Workbook &book) { Q_UNUSED(book); }
};

} // namespace spreadsheet
