#pragma once

#include "spreadsheet/model/ColumnStore.h"
#include "spreadsheet/model/Value.h"

#include <QHash>

namespace spreadsheet {

class StringPool;

// One value tested against many cells by criteriaEqual. Texts are folded once per
// distinct string of the workbook, not once per cell.
class EqualityMatcher
{
public:
    EqualityMatcher(const Value &value, const StringPool &strings);
    bool matches(const CellSlot &slot) const;
    // The first row of fromRow..toRow of a column whose cell matches, or 0.
    int firstMatch(const ColumnStore *column, int fromRow, int toRow) const;
    bool matchesNothing() const { return m_value.isEmpty() || m_value.isError(); }

private:
    Value m_value;
    QString m_folded;
    const StringPool &m_strings;
    mutable QHash<quint32, bool> m_textResults;
};

} // namespace spreadsheet
