#include "workbook/CodeTotals.h"

#include "spreadsheet/Error.h"
#include "spreadsheet/Workbook.h"
#include "spreadsheet/Worksheet.h"
#include "workbook/StockLayout.h"

using spreadsheet::CellSlot;
using spreadsheet::Value;
using namespace StockLayout;

CodeTotals::CodeTotals(spreadsheet::Worksheet *movements)
    : m_sheet(movements), m_book(movements->Parent())
{
    m_book->addObserver(this);
}

CodeTotals::~CodeTotals()
{
    if (m_book)
        m_book->removeObserver(this);
}

void CodeTotals::workbookClosing(spreadsheet::Workbook &book)
{
    book.removeObserver(this);
    m_book = nullptr;
    m_sheet = nullptr;
    m_valid = false;
}

void CodeTotals::add(Totals &t, int row, bool incoming, bool outgoing) const
{
    auto take = [&](int column, double &sum) {
        const spreadsheet::ColumnStore *store = m_sheet->column(column);
        const CellSlot *slot = store ? store->find(row) : nullptr;
        if (!slot)
            return;
        if (slot->kind == CellSlot::Number)
            sum += slot->number;
        else if (slot->kind == CellSlot::Error)
            ++t.errors;
    };
    if (incoming)
        take(kMoveIncoming, t.incoming);
    if (outgoing)
        take(kMoveOutgoing, t.outgoing);
}

void CodeTotals::addRow(int row, bool incoming, bool outgoing)
{
    const Value code = m_sheet->value(row, kMoveCode);
    switch (code.kind()) {
    case Value::Kind::Number:
        add(m_byNumber[code.asNumber()].numbers, row, incoming, outgoing);
        break;
    case Value::Kind::Text:
        add(m_byFoldedText[code.asText().toCaseFolded()], row, incoming, outgoing);
        if (const auto n = spreadsheet::parsePlainNumber(code.asText()))
            add(m_byNumber[*n].textsAsNumber, row, incoming, outgoing);
        break;
    case Value::Kind::Boolean:
        add(code.asBoolean() ? m_true : m_false, row, incoming, outgoing);
        break;
    case Value::Kind::Empty:
    case Value::Kind::Error:
        break;
    }
}

void CodeTotals::rebuild()
{
    m_byNumber.clear();
    m_byFoldedText.clear();
    m_true = m_false = {};
    m_lastRow = 0;
    m_appendRow = 0;
    const spreadsheet::ColumnStore *codes = m_sheet->column(kMoveCode);
    if (codes) {
        // Text codes repeat: fold and parse each distinct string once.
        QHash<quint32, std::pair<Totals *, Entry *>> textTargets;
        codes->forEachValue(kFirstRow, kLastRow, [&](int row, const CellSlot &slot) {
            m_lastRow = row;
            switch (slot.kind) {
            case CellSlot::Number:
                add(m_byNumber[slot.number].numbers, row, true, true);
                break;
            case CellSlot::Text: {
                auto it = textTargets.find(slot.string);
                if (it == textTargets.end()) {
                    const QString &text = m_book->strings().at(slot.string);
                    Entry *numeric = nullptr;
                    if (const auto n = spreadsheet::parsePlainNumber(text))
                        numeric = &m_byNumber[*n];
                    it = textTargets.insert(slot.string,
                                            {&m_byFoldedText[text.toCaseFolded()], numeric});
                }
                add(*it->first, row, true, true);
                if (it->second)
                    add(it->second->textsAsNumber, row, true, true);
                break;
            }
            case CellSlot::Boolean:
                add(slot.number != 0 ? m_true : m_false, row, true, true);
                break;
            default:
                break;
            }
        });
    }
    m_lastRow = std::max(m_lastRow, m_sheet->lastRow());
    m_valid = true;
}

CodeTotals::Totals CodeTotals::totalsFor(const Value &code)
{
    if (!m_sheet)
        throw spreadsheet::RuntimeError(spreadsheet::ErrorCode::SheetMissing);
    if (!m_valid)
        rebuild();
    Totals result;
    auto merge = [&](const Totals &t) {
        result.incoming += t.incoming;
        result.outgoing += t.outgoing;
        result.errors += t.errors;
    };
    switch (code.kind()) {
    case Value::Kind::Number:
        if (const auto it = m_byNumber.find(code.asNumber()); it != m_byNumber.end()) {
            merge(it->second.numbers);
            merge(it->second.textsAsNumber);
        }
        break;
    case Value::Kind::Text: {
        if (const auto it = m_byFoldedText.constFind(code.asText().toCaseFolded());
            it != m_byFoldedText.cend())
            merge(it.value());
        if (const auto n = spreadsheet::parsePlainNumber(code.asText())) {
            if (const auto it = m_byNumber.find(*n); it != m_byNumber.end())
                merge(it->second.numbers);
        }
        break;
    }
    case Value::Kind::Boolean:
        merge(code.asBoolean() ? m_true : m_false);
        break;
    case Value::Kind::Empty:
    case Value::Kind::Error:
        break;
    }
    return result;
}

void CodeTotals::cellChanged(spreadsheet::Worksheet &sheet, int row, int column,
                             const Value &before, const Value &after)
{
    if (&sheet != m_sheet || !m_valid || row < kFirstRow)
        return;
    const bool isQuantity = column == kMoveIncoming || column == kMoveOutgoing;
    if (column != kMoveCode && !isQuantity)
        return;
    // Appending below every counted row keeps the row order of the sums; anything else rebuilds.
    const bool appended = row > m_lastRow || (row == m_lastRow && m_appendRow == row);
    if (!appended) {
        m_valid = false;
        return;
    }
    m_lastRow = row;
    m_appendRow = row;
    if (column == kMoveCode) {
        // A new code for a row whose quantities were already counted: count them afresh.
        if (!before.isEmpty() || !m_sheet->value(row, kMoveIncoming).isEmpty() ||
            !m_sheet->value(row, kMoveOutgoing).isEmpty())
            m_valid = false;
        return;
    }
    if (before.isNumber() || before.isError()) {
        m_valid = false;
        return;
    }
    addRow(row, column == kMoveIncoming, column == kMoveOutgoing);
    Q_UNUSED(after);
}
