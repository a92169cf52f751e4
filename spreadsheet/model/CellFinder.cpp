#include "spreadsheet/model/CellFinder.h"

#include "spreadsheet/book/Workbook.h"
#include "spreadsheet/model/Value.h"
#include "spreadsheet/model/Worksheet.h"

#include <algorithm>
#include <cmath>

namespace spreadsheet {

namespace {

const QString kTrue = QStringLiteral("TRUE");
const QString kFalse = QStringLiteral("FALSE");

} // namespace

CellFinder::CellFinder(const Worksheet &sheet, QString text)
    : m_sheet(sheet), m_text(std::move(text))
{
    // The general conversion of a number writes only these; a text with anything else cannot
    // be in it, and the numbers need not be converted at all.
    m_numbersMayMatch = std::all_of(m_text.cbegin(), m_text.cend(), [](QChar c) {
        return (c >= u'0' && c <= u'9') || c == u'.' || c == u'-' || c == u'+' || c == u'E' ||
               c == u'e';
    });
    m_trueMatches = kTrue.contains(m_text, Qt::CaseInsensitive);
    m_falseMatches = kFalse.contains(m_text, Qt::CaseInsensitive);
    if (const Workbook *book = m_sheet.Parent())
        m_texts.assign(book->strings().size(), -1);
}

bool CellFinder::textMatches(quint32 string)
{
    const Workbook *book = m_sheet.Parent();
    if (!book)
        return false;
    if (string >= m_texts.size())
        m_texts.resize(book->strings().size(), -1);
    qint8 &known = m_texts[string];
    if (known < 0)
        known = book->strings().at(string).contains(m_text, Qt::CaseInsensitive) ? 1 : 0;
    return known == 1;
}

bool CellFinder::numberMatches(double n)
{
    if (!m_numbersMayMatch)
        return false;
    // Quantities and prices repeat down a sheet: each number is written out once.
    if (const auto known = m_numbers.constFind(n); known != m_numbers.cend())
        return *known;
    // A whole number shows as its digits, which are far quicker to write than the general way.
    const QString text =
        std::abs(n) < 1e15 && n == std::trunc(n) ? QString::number(qint64(n)) : formatNumber(n);
    const bool found = text.contains(m_text, Qt::CaseInsensitive);
    if (m_numbers.size() < kKnownNumbers)
        m_numbers.insert(n, found);
    return found;
}

bool CellFinder::matches(const CellSlot &slot)
{
    switch (slot.kind) {
    case CellSlot::Empty:
        return false;
    case CellSlot::Number:
        return numberMatches(slot.number);
    case CellSlot::Boolean:
        return slot.number != 0 ? m_trueMatches : m_falseMatches;
    case CellSlot::Text:
    case CellSlot::Error:
        return textMatches(slot.string);
    }
    return false;
}

bool CellFinder::matches(const Value &value)
{
    switch (value.kind()) {
    case Value::Kind::Empty:
        return false;
    case Value::Kind::Number:
        return numberMatches(value.asNumber());
    case Value::Kind::Boolean:
        return value.asBoolean() ? m_trueMatches : m_falseMatches;
    case Value::Kind::Text:
    case Value::Kind::Error:
        return value.asText().contains(m_text, Qt::CaseInsensitive);
    }
    return false;
}

int CellFinder::firstIn(int column, int fromRow, int toRow)
{
    const ColumnStore *store = m_sheet.column(column);
    if (!store)
        return 0;
    while (fromRow <= toRow) {
        // A formula cell shows what the calculation says, which may differ from its slot.
        const int row = store->findFirstValue(fromRow, toRow, [this](const CellSlot &slot) {
            return slot.hasFormula || matches(slot);
        });
        if (row == 0)
            return 0;
        if (!store->find(row)->hasFormula || matches(m_sheet.shownValue(row, column)))
            return row;
        fromRow = row + 1;
    }
    return 0;
}

std::optional<CellRef> CellFinder::firstInRows(int fromRow, int toRow)
{
    std::optional<CellRef> best;
    const int columns = m_sheet.lastColumn();
    for (int column = 1; column <= columns; ++column) {
        // A column further right wins only on an earlier row.
        const int last = best ? best->row - 1 : toRow;
        if (const int row = firstIn(column, fromRow, last); row != 0)
            best = CellRef{row, column};
    }
    return best;
}

std::optional<CellRef> CellFinder::next(CellRef from)
{
    if (m_text.isEmpty())
        return std::nullopt;
    const int lastRow = m_sheet.lastRow();
    const int columns = m_sheet.lastColumn();
    // the rest of the row, the rows below, the rows above, the start of the row
    for (int column = from.column + 1; column <= columns; ++column) {
        if (firstIn(column, from.row, from.row) != 0)
            return CellRef{from.row, column};
    }
    if (auto below = firstInRows(from.row + 1, lastRow))
        return below;
    if (auto above = firstInRows(1, from.row - 1))
        return above;
    for (int column = 1; column <= std::min(from.column, columns); ++column) {
        if (firstIn(column, from.row, from.row) != 0)
            return CellRef{from.row, column};
    }
    return std::nullopt;
}

} // namespace spreadsheet
