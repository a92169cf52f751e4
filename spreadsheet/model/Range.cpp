/*
 * Acts on a rectangle of cells by calling the Worksheet one cell at a time. End jumps to the edge
 * of a filled run. The iterator walks the cells row by row until it reaches the first column of
 * the row below the last.
 */
#include "spreadsheet/model/Range.h"

#include "spreadsheet/base/Error.h"
#include "spreadsheet/model/Worksheet.h"

namespace spreadsheet {

Value Range::Value() const
{
    return m_sheet->value(m_ref.first.row, m_ref.first.column);
}

QString Range::Text() const
{
    return Value().toText();
}

void Range::setValue(const QString &typed) const
{
    // The length is checked before parsing, so an overlong text changes no cell.
    if (typed.size() > kMaxTextLength)
        throw RuntimeError(ErrorCode::TextTooLong);
    setValue(spreadsheet::Value::fromTyped(typed));
}

void Range::setValue(double number) const
{
    setValue(spreadsheet::Value::number(number));
}

void Range::setValue(const spreadsheet::Value &value) const
{
    // Each cell is set by its own call, so a range of n cells makes n worksheet calls.
    for (int r = m_ref.first.row; r <= m_ref.last.row; ++r) {
        for (int c = m_ref.first.column; c <= m_ref.last.column; ++c)
            m_sheet->setValue(r, c, value);
    }
}

Range Range::End(XlDirection direction) const
{
    const int row = m_ref.first.row, column = m_ref.first.column;
    auto filled = [&](int r, int c) { return !m_sheet->value(r, c).isEmpty(); };
    switch (direction) {
    case xlUp: {
        // Inside a run, where this cell and the one above are filled, End stops at the run's top.
        // With values in rows 3 to 7, starting at row 7 gives row 3. Otherwise it asks the
        // worksheet for the last value above, or gives row 1 when the worksheet returns 0.
        if (row > 1 && filled(row, column) && filled(row - 1, column)) {
            int r = row - 1;
            while (r > 1 && filled(r - 1, column))
                --r;
            return {m_sheet, {{r, column}, {r, column}}};
        }
        const int r = m_sheet->lastValueRowAbove(column, row);
        return {m_sheet, {{r > 0 ? r : 1, column}, {r > 0 ? r : 1, column}}};
    }
    case xlDown: {
        int r = row;
        // Downward, End probes one cell at a time. Inside a run it stops at the run's last filled
        // row; otherwise it stops at the next filled row or at kMaxRows.
        if (r < kMaxRows && filled(r, column) && filled(r + 1, column)) {
            while (r < kMaxRows && filled(r + 1, column))
                ++r;
        } else {
            ++r;
            while (r < kMaxRows && !filled(r, column))
                ++r;
        }
        // Starting at kMaxRows, the else branch steps to kMaxRows + 1, and this min brings the row
        // back.
        r = std::min(r, kMaxRows);
        return {m_sheet, {{r, column}, {r, column}}};
    }
    case xlToLeft:
    case xlToRight: {
        const int step = direction == xlToLeft ? -1 : 1;
        const int limit = direction == xlToLeft ? 1 : kMaxColumns;
        int c = column;
        // Left and right share one loop, with a step of ±1 and the first or last column as the
        // limit. At the limit the column stays put.
        if (c != limit && filled(row, c) && filled(row, c + step)) {
            while (c != limit && filled(row, c + step))
                c += step;
        } else {
            c += (c != limit) ? step : 0;
            while (c != limit && !filled(row, c))
                c += step;
        }
        return {m_sheet, {{row, c}, {row, c}}};
    }
    }
    // Reached only for a number that is none of the four directions; the range itself is returned.
    return *this;
}

qint64 Range::Count() const
{
    // Multiplied in 64 bits, so the product of two int extents cannot overflow.
    return qint64(m_ref.last.row - m_ref.first.row + 1) *
           (m_ref.last.column - m_ref.first.column + 1);
}

Range Range::cell(int rowOffset, int columnOffset) const
{
    const CellRef at{m_ref.first.row + rowOffset, m_ref.first.column + columnOffset};
    return {m_sheet, {at, at}};
}

Range::iterator &Range::iterator::operator++()
{
    // Wraps to the first column of the next row, so stepping past the last cell yields end(). For
    // rows 1–2 and columns 1–2: (1,1), (1,2), (2,1), (2,2), then (3,1).
    if (m_at.column < m_range->m_ref.last.column) {
        ++m_at.column;
    } else {
        m_at.column = m_range->m_ref.first.column;
        ++m_at.row;
    }
    return *this;
}

} // namespace spreadsheet
