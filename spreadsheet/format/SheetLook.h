#pragma once

#include "spreadsheet/model/CellAddress.h"
#include "spreadsheet/xlsx/Package.h"

#include <vector>

namespace spreadsheet {

// How a worksheet is laid out, as its part says: column widths and hidden columns, row heights
// and hidden rows, the sheet's defaults, merged cells and frozen panes, and the styles of whole
// rows and columns. Widths count characters of the default font's widest digit, padding
// included; heights are in points. Read once when the workbook opens; the writer keeps the part's
// own bytes, so nothing here is written back.
class SheetLook
{
public:
    struct Columns
    {
        int first = 0; // 1-based, inclusive
        int last = 0;
        double width = -1; // characters; negative for the sheet's default
        bool hidden = false;
        quint32 style = 0; // of the cells of these columns that hold nothing
    };

    // A row that differs from the default: its own height, hidden, or a style of its own.
    struct Row
    {
        int row = 0;        // 1-based
        double height = -1; // points; negative for the default
        bool hidden = false;
        bool styled = false;
        quint32 style = 0;
    };

    // Excel's character count of a default column: eight digits wide.
    static constexpr int kBaseColumnWidth = 8;

    // Whether it was read from a file; a sheet the program made has no look of its own.
    bool fromFile() const { return m_fromFile; }

    // From what a read package keeps of the worksheet part: the bytes before and after its cell
    // data, and each row's attributes.
    static SheetLook read(const xlsx::Package::Sheet &record);

    // Characters, padding included; negative when the sheet gives only a base width.
    double defaultColumnWidth() const { return m_defaultColumnWidth; }
    int baseColumnWidth() const { return m_baseColumnWidth; }
    // Points; negative when the sheet gives none.
    double defaultRowHeight() const { return m_defaultRowHeight; }
    const std::vector<Columns> &columns() const { return m_columns; }
    const std::vector<Row> &rows() const { return m_rows; } // ascending
    const std::vector<RangeRef> &merges() const { return m_merges; }
    // The rows above and columns before the scrolling part; 0 when nothing is frozen.
    int frozenRows() const { return m_frozenRows; }
    int frozenColumns() const { return m_frozenColumns; }

    // The style of a cell that holds nothing: its row's when the row has one, else its column's.
    quint32 emptyCellStyle(int row, int column) const;

    // pixels = trunc((256 * width + trunc(128 / digit)) / 256 * digit), digit: widest digit px
    static int columnPixels(double width, int digitWidth);
    // The default width from the base width in characters: base * digit + 5 pixels of padding,
    // rounded up to a multiple of 8 as Excel does (64 pixels for Calibri 11).
    static int baseColumnPixels(int baseWidth, int digitWidth);

private:
    void readRows(const std::vector<xlsx::Package::RowFormat> &rows);

    bool m_fromFile = false;
    double m_defaultColumnWidth = -1;
    int m_baseColumnWidth = kBaseColumnWidth;
    double m_defaultRowHeight = -1;
    std::vector<Columns> m_columns;
    std::vector<Row> m_rows;
    std::vector<RangeRef> m_merges;
    int m_frozenRows = 0;
    int m_frozenColumns = 0;
};

} // namespace spreadsheet
