#pragma once

#include "spreadsheet/ColumnStore.h"
#include "spreadsheet/Value.h"

#include <QHash>

namespace spreadsheet {

class StringPool;

// One code tested against many cells by the code-matching rule. Texts are folded once per
// distinct string of the workbook, not once per cell.
class CodeMatcher
{
public:
    CodeMatcher(const Value &code, const StringPool &strings);
    bool matches(const CellSlot &slot) const;
    // The first row of fromRow..toRow of a column whose cell matches, or 0.
    int firstMatch(const ColumnStore *column, int fromRow, int toRow) const;
    bool matchesNothing() const { return m_code.isEmpty() || m_code.isError(); }

private:
    Value m_code;
    QString m_folded;
    const StringPool &m_strings;
    mutable QHash<quint32, bool> m_textResults;
};

} // namespace spreadsheet
