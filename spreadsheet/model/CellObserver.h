#pragma once

#include "spreadsheet/model/Value.h"

#include <QByteArray>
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
    // A cell's style changed (its value stayed): an undo bringing a cell back as it was.
    virtual void styleChanged(Worksheet &sheet, int row, int column, quint32 style)
    {
        Q_UNUSED(sheet);
        Q_UNUSED(row);
        Q_UNUSED(column);
        Q_UNUSED(style);
    }
    // What the file says of a row (height, style, hidden: the attributes of its element) was set;
    // empty attributes for a row without a format of its own.
    virtual void rowFormatChanged(Worksheet &sheet, int row, const QByteArray &attributes)
    {
        Q_UNUSED(sheet);
        Q_UNUSED(row);
        Q_UNUSED(attributes);
    }
    // The part of the worksheet's file after its cells (merged cells, its filter) was replaced.
    virtual void sheetTailChanged(Worksheet &sheet, const QByteArray &tail)
    {
        Q_UNUSED(sheet);
        Q_UNUSED(tail);
    }
    // A table of the workbook (Workbook::tables(), by index) took other rows.
    virtual void tableChanged(Workbook &book, int index)
    {
        Q_UNUSED(book);
        Q_UNUSED(index);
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
