/*
 * Tests one value against column slots with criteriaEqual. Each Text slot's result is cached by
 * its string-pool index, so a repeated string is compared only once.
 */
#include "spreadsheet/model/EqualityMatcher.h"

#include "spreadsheet/model/StringPool.h"

namespace spreadsheet {

EqualityMatcher::EqualityMatcher(const Value &value, const StringPool &strings)
    : m_value(value), m_strings(strings)
{
    if (value.isText())
        m_folded = value.asText().toCaseFolded();
}

bool EqualityMatcher::matches(const CellSlot &slot) const
{
    switch (slot.kind) {
    case CellSlot::Empty:
    case CellSlot::Error:
        return false;
    case CellSlot::Number:
        return criteriaEqual(m_value, Value::number(slot.number));
    // A boolean is kept in the number field, and any nonzero number means true.
    case CellSlot::Boolean:
        return criteriaEqual(m_value, Value::boolean(slot.number != 0));
    case CellSlot::Text:
        break;
    }
    if (matchesNothing())
        return false;
    const auto it = m_textResults.constFind(slot.string);
    if (it != m_textResults.cend())
        return it.value();
    const QString &text = m_strings.at(slot.string);
    // A text value compares folded strings directly, and any other value uses criteriaEqual on the
    // cell's text. Either result is cached under the string index alone.
    const bool result = m_value.isText() ? text.toCaseFolded() == m_folded
                                         : criteriaEqual(m_value, Value::text(text));
    m_textResults.insert(slot.string, result);
    return result;
}

int EqualityMatcher::firstMatch(const ColumnStore *column, int fromRow, int toRow) const
{
    // A null column has no cells, and a value that matches nothing skips the scan.
    if (!column || matchesNothing())
        return 0;
    return column->findFirstValue(fromRow, toRow,
                                  [this](const CellSlot &slot) { return matches(slot); });
}

} // namespace spreadsheet
