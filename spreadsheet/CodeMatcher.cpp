/*
 * Tests many cells against one code: number and boolean slots go straight to codesMatch, while
 * text slots are decided once per pooled string and the answer is cached by its index.
 */
#include "spreadsheet/CodeMatcher.h"

#include "spreadsheet/StringPool.h"

namespace spreadsheet {

CodeMatcher::CodeMatcher(const Value &code, const StringPool &strings)
    : m_code(code), m_strings(strings)
{
    // Folded once here, so each distinct pooled string costs one fold and one comparison, not each
    // cell.
    if (code.isText())
        m_folded = code.asText().toCaseFolded();
}

bool CodeMatcher::matches(const CellSlot &slot) const
{
    switch (slot.kind) {
    case CellSlot::Empty:
    case CellSlot::Error:
        return false;
    case CellSlot::Number:
        return codesMatch(m_code, Value::number(slot.number));
    case CellSlot::Boolean:
        return codesMatch(m_code, Value::boolean(slot.number != 0));
    case CellSlot::Text:
        break;
    }
    if (matchesNothing())
        return false;
    // Cells that share a string share its pool index, so they reuse the first answer; the cache is
    // mutable because matches() is const.
    const auto it = m_textResults.constFind(slot.string);
    if (it != m_textResults.cend())
        return it.value();
    const QString &text = m_strings.at(slot.string);
    const bool result =
        m_code.isText() ? text.toCaseFolded() == m_folded : codesMatch(m_code, Value::text(text));
    m_textResults.insert(slot.string, result);
    return result;
}

int CodeMatcher::firstMatch(const ColumnStore *column, int fromRow, int toRow) const
{
    // With no column, or an empty or error code, no row matches and the answer is 0.
    if (!column || matchesNothing())
        return 0;
    return column->findFirstValue(fromRow, toRow,
                                  [this](const CellSlot &slot) { return matches(slot); });
}

} // namespace spreadsheet
