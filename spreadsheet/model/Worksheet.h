#pragma once

#include "spreadsheet/base/Error.h"
#include "spreadsheet/format/SheetLook.h"
#include "spreadsheet/model/ColumnStore.h"
#include "spreadsheet/model/FormulaCells.h"
#include "spreadsheet/model/Range.h"
#include "spreadsheet/model/Value.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <functional>
#include <utility>
#include <vector>

namespace spreadsheet {

class Application;
class Workbook;

struct RowsInfo
{
    int Count() const { return kMaxRows; }
};

// One worksheet: sparse columns of cells, plus what a package keeps per cell (style index and
// the formula of a formula cell).
class Worksheet
{
public:
    Worksheet(Workbook *book, QString name);

    // Automation interface.
    QString Name() const { return m_name; }
    spreadsheet::Range Range(QStringView address);         // throws BadAddress
    spreadsheet::Range Cells(int row, QStringView column); // throws BadAddress
    spreadsheet::Range Cells(int row, int column);         // throws BadAddress
    RowsInfo Rows() const { return {}; }
    spreadsheet::Application *Application() const;
    Workbook *Parent() const { return m_book; }

    void setName(const QString &name) { m_name = name; }
    bool rightToLeft() const { return m_rightToLeft; }
    void setRightToLeft(bool rtl) { m_rightToLeft = rtl; }
    // Column widths, row heights, merged cells and frozen panes, as the file gave them.
    const SheetLook &look() const { return m_look; }
    void setLook(SheetLook look) { m_look = std::move(look); }

    // Cell storage.
    Value value(int row, int column) const;
    quint32 style(int row, int column) const;
    // A change made by the program or the user: keeps the cell's style, drops a formula, tells
    // the workbook's observers and marks the workbook changed.
    void setValue(int row, int column, const Value &value);
    // Gives a cell another style, keeping its value and formula; told to the observers.
    void setStyle(int row, int column, quint32 style);
    // A cell as a package holds it, without notifying anyone.
    void loadCell(int row, int column, const Value &value, quint32 style);
    // The same for a slot made by a package reader, its text already in the workbook's strings;
    // no value conversion or string look-up per cell.
    void loadSlot(int row, int column, const CellSlot &slot);
    void loadFormula(int row, int column, QByteArray formulaXml);
    // The same for a cell whose slot the reader stored already marked as holding a formula.
    // Touches the formulas alone, so a reader may call it while a thread stores the slots.
    void loadFormulaOfSlot(int row, int column, QByteArray formulaXml);
    // The <f> element of a formula cell as it came, or empty.
    QByteArray formulaXml(int row, int column) const;
    size_t formulaCount() const { return m_formulas.size(); }
    // Every formula cell, column by column from the top.
    void
    forEachFormula(const std::function<void(int row, int column, const QByteArray &xml)> &f) const;
    // A typed formula (text without the leading `=`): parsed, kept, computed, and told to the
    // observers like any change. Error: BadFormula, when it does not parse; nothing is written.
    Status setFormula(int row, int column, const QString &text);
    // The formula's text as the user reads and edits it ("=SUM(A1:A3)"), or empty.
    QString formulaText(int row, int column) const;
    // The value a formula cell shows: #NAME? for a formula the workbook cannot compute (its
    // cached value stays what it was for the file); otherwise the cell's value.
    Value shownValue(int row, int column) const;
    // A computed result put in place of the formula's cached value; not a change anyone is told.
    void storeResult(int row, int column, const Value &value);
    // Rewrites the <f> element of a formula cell (a shared formula made explicit).
    void replaceFormulaXml(int row, int column, QByteArray xml);

    // Inserts `count` empty rows before `row`, or removes rows row..row + count - 1, as
    // spreadsheet programs do (see RowMover): the rows below move, and formulas across the
    // workbook follow them. Told to the observers as one change (CellObserver::rowsMoved).
    // Errors: BadAddress, SheetFull (an insertion would push cells past the last row; nothing
    // moves).
    Status insertRows(int row, int count);
    Status removeRows(int row, int count);
    // Moves the cells and formulas of rows `first` and below by `delta` rows (up for a removal),
    // telling no one. For RowMover.
    void shiftRows(int first, int delta);

    int lastRow() const;    // lowest row holding anything, 0 for an empty sheet
    int lastColumn() const; // rightmost column holding anything
    // Lowest row above `below` (exclusive) whose cell in `column` holds a value, or 0.
    int lastValueRowAbove(int column, int below = kMaxRows + 1) const;
    // Cells holding a value in column, rows fromRow..toRow, top to bottom.
    void forEachValue(int column, int fromRow, int toRow,
                      const std::function<void(int row, const Value &)> &f) const;
    const ColumnStore *column(int column) const;
    Value slotValue(const CellSlot &slot) const;

    struct CellView
    {
        int column;
        const CellSlot *slot;
    };
    // Every stored cell, row by row; f gets the row and its cells left to right.
    void forEachRow(const std::function<void(int row, const std::vector<CellView> &)> &f) const;

private:
    CellSlot slotFor(const Value &value, quint32 style, bool formula);
    ColumnStore &columnStore(int column);

    Workbook *m_book;
    QString m_name;
    bool m_rightToLeft = false;
    SheetLook m_look;
    std::vector<ColumnStore> m_columns; // index column - 1
    FormulaCells m_formulas;
};

} // namespace spreadsheet
