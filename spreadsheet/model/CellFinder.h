#pragma once

#include "spreadsheet/model/CellAddress.h"
#include "spreadsheet/model/ColumnStore.h"

#include <QHash>
#include <QString>
#include <optional>
#include <vector>

namespace spreadsheet {

class Value;
class Worksheet;

// Finds the cells of a worksheet whose shown text contains a given text, without regard to case.
// It walks the column stores and skips their empty blocks, so a sheet of a million rows is
// searched in a blink; each distinct text of the workbook is compared once.
class CellFinder
{
public:
    static constexpr qsizetype kKnownNumbers = 1 << 16;

    // A number is looked for in its general conversion, as the grid shows it.
    CellFinder(const Worksheet &sheet, QString text);

    // The first matching cell after `from` in reading order (row by row, each row in column
    // order), wrapping past the last cell to the first; `from` itself comes last. None when no
    // cell matches or the text is empty.
    std::optional<CellRef> next(CellRef from);

private:
    bool matches(const CellSlot &slot);
    bool matches(const Value &value);
    bool textMatches(quint32 string);
    bool numberMatches(double n);
    // First row of fromRow..toRow in `column` whose cell matches, or 0.
    int firstIn(int column, int fromRow, int toRow);
    // The first match of rows fromRow..toRow, in reading order.
    std::optional<CellRef> firstInRows(int fromRow, int toRow);

    const Worksheet &m_sheet;
    QString m_text;
    bool m_numbersMayMatch = false;
    bool m_trueMatches = false;
    bool m_falseMatches = false;
    std::vector<qint8> m_texts;    // per string of the workbook: unknown (-1), no (0), yes (1)
    QHash<double, bool> m_numbers; // numbers written out so far, up to kKnownNumbers
};

} // namespace spreadsheet
