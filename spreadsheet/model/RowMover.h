#pragma once

#include "spreadsheet/model/CellAddress.h"
#include "spreadsheet/xlsx/Package.h"

#include <QByteArray>
#include <QString>
#include <optional>
#include <utility>
#include <vector>

namespace spreadsheet {

class Workbook;
class Worksheet;

// Moves whole rows of a worksheet, as spreadsheet programs insert and remove rows: the cells and
// row formats below the change move, merged cells follow, and every formula of the workbook that
// refers to moved rows is rewritten to follow them (a reference to a removed cell becomes #REF!);
// the tables and the worksheet's filter grow, shrink or move with their rows.
// A shared formula touched by the change is written out cell by cell. Only the workbook's
// storage: Workbook::moveRows recomputes and tells the observers.
class RowMover
{
public:
    // A formula that the move rewrote, as it was: its worksheet position and cell before the move.
    struct FormulaBefore
    {
        int sheet = 0;
        int row = 0;
        int column = 0;
        QString text; // without `=`
    };

    // `delta` > 0 inserts that many rows before `first`; `delta` < 0 removes rows `first` to
    // `first - delta - 1`. The caller checks that nothing is pushed past the last row.
    static std::vector<FormulaBefore> move(Workbook &book, Worksheet &sheet, int first, int delta);

    // What the worksheet's part says of its rows and merged cells (row formats, and the part
    // after the cells) and the rows of the workbook's tables, to be put back whole by an undo
    // that brought the rows back.
    struct Layout
    {
        std::vector<xlsx::Package::RowFormat> rowFormats;
        QByteArray tail;
        bool present = false;
        std::vector<std::pair<int, int>> tableRows; // first and last row of each table
    };
    static Layout layout(const Workbook &book, const Worksheet &sheet);
    static void restoreLayout(Workbook &book, Worksheet &sheet, const Layout &layout);

    // The tail of a worksheet part with its merged blocks moved: a block that loses its first
    // row (where its content is) or keeps a single cell is dropped, as LibreOffice does.
    static QByteArray moveMerges(const QByteArray &tail, int first, int delta);
    // The worksheet's own filter (its autoFilter element, after the cells), and the tail with
    // that filter on another block.
    static std::optional<RangeRef> sheetFilter(const QByteArray &tail);
    static QByteArray withSheetFilter(const QByteArray &tail, const RangeRef &block);
};

} // namespace spreadsheet
