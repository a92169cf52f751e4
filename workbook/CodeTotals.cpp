#include "workbook/CodeTotals.h"

#include "spreadsheet/base/Error.h"
#include "spreadsheet/book/Workbook.h"
#include "spreadsheet/model/EqualityMatcher.h"
#include "spreadsheet/model/Worksheet.h"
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
        if (slot->kind == CellSlot::Number) {
            sum += slot->number;
            ++t.cells;
        } else if (slot->kind == CellSlot::Error) {
            ++t.errors;
            ++t.cells;
        }
    };
    if (incoming)
        take(kMoveIncoming, t.incoming);
    if (outgoing)
        take(kMoveOutgoing, t.outgoing);
}

int CodeTotals::numberSlot(double n)
{
    const auto [it, added] = m_numberIndex.try_emplace(n, int(m_numbers.size()));
    if (added)
        m_numbers.emplace_back();
    return it->second;
}

int CodeTotals::textSlot(const QString &folded)
{
    auto it = m_textIndex.constFind(folded);
    if (it == m_textIndex.cend()) {
        it = m_textIndex.insert(folded, int(m_texts.size()));
        m_texts.emplace_back();
    }
    return it.value();
}

void CodeTotals::addRow(int row, bool incoming, bool outgoing)
{
    const Value code = m_sheet->value(row, kMoveCode);
    switch (code.kind()) {
    case Value::Kind::Number:
        add(m_numbers[size_t(numberSlot(code.asNumber()))].numbers, row, incoming, outgoing);
        break;
    case Value::Kind::Text:
        add(m_texts[size_t(textSlot(code.asText().toCaseFolded()))], row, incoming, outgoing);
        if (const auto n = spreadsheet::parsePlainNumber(code.asText()))
            add(m_numbers[size_t(numberSlot(*n))].textsAsNumber, row, incoming, outgoing);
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
    m_numbers.clear();
    m_numberIndex.clear();
    m_scanned.clear();
    m_texts.clear();
    m_textIndex.clear();
    m_true = m_false = {};
    m_lastRow = 0;
    m_appendRow = 0;
    const spreadsheet::ColumnStore *codes = m_sheet->column(kMoveCode);
    if (codes) {
        // Text codes repeat: fold and parse each distinct string once. Indices, not references:
        // the buckets move as they grow.
        struct TextTarget
        {
            int text;
            int number; // -1 when the text does not read as a number
        };
        QHash<quint32, TextTarget> textTargets;
        codes->forEachValue(kFirstRow, kLastRow, [&](int row, const CellSlot &slot) {
            m_lastRow = row;
            switch (slot.kind) {
            case CellSlot::Number:
                add(m_numbers[size_t(numberSlot(slot.number))].numbers, row, true, true);
                break;
            case CellSlot::Text: {
                auto it = textTargets.constFind(slot.string);
                if (it == textTargets.cend()) {
                    const QString &text = m_book->strings().at(slot.string);
                    const auto n = spreadsheet::parsePlainNumber(text);
                    it = textTargets.insert(
                        slot.string, {textSlot(text.toCaseFolded()), n ? numberSlot(*n) : -1});
                }
                add(m_texts[size_t(it->text)], row, true, true);
                if (it->number >= 0)
                    add(m_numbers[size_t(it->number)].textsAsNumber, row, true, true);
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

CodeTotals::Totals CodeTotals::scan(const Value &code) const
{
    Totals result;
    const spreadsheet::ColumnStore *codes = m_sheet->column(kMoveCode);
    if (!codes)
        return result;
    const spreadsheet::EqualityMatcher matcher(code, m_book->strings());
    if (matcher.matchesNothing())
        return result;
    codes->forEachValue(kFirstRow, kLastRow, [&](int row, const CellSlot &slot) {
        if (matcher.matches(slot))
            add(result, row, true, true);
    });
    return result;
}

CodeTotals::Totals CodeTotals::totalsFor(const Value &code)
{
    if (!m_sheet)
        throw spreadsheet::RuntimeError(spreadsheet::ErrorCode::SheetMissing);
    if (!m_valid)
        rebuild();
    // The buckets that hold the matching rows; one of them is summed in row order already.
    const Totals *parts[2] = {nullptr, nullptr};
    switch (code.kind()) {
    case Value::Kind::Number:
        if (const auto it = m_numberIndex.find(code.asNumber()); it != m_numberIndex.end()) {
            parts[0] = &m_numbers[size_t(it->second)].numbers;
            parts[1] = &m_numbers[size_t(it->second)].textsAsNumber;
        }
        break;
    case Value::Kind::Text: {
        if (const auto it = m_textIndex.constFind(code.asText().toCaseFolded());
            it != m_textIndex.cend())
            parts[0] = &m_texts[size_t(it.value())];
        if (const auto n = spreadsheet::parsePlainNumber(code.asText())) {
            if (const auto it = m_numberIndex.find(*n); it != m_numberIndex.end())
                parts[1] = &m_numbers[size_t(it->second)].numbers;
        }
        break;
    }
    case Value::Kind::Boolean:
        parts[0] = code.asBoolean() ? &m_true : &m_false;
        break;
    case Value::Kind::Empty:
    case Value::Kind::Error:
        break;
    }
    const bool first = parts[0] && parts[0]->cells > 0;
    const bool second = parts[1] && parts[1]->cells > 0;
    // Rows of two buckets interleave: only a sum in row order gives the conditional sum's bits.
    // The scan is kept until the column or a quantity changes.
    if (first && second) {
        const QString key = code.isNumber()
                                ? QStringLiteral("n") + QString::number(code.asNumber(), 'g', 17)
                                : QStringLiteral("t") + code.asText();
        if (const auto it = m_scanned.constFind(key); it != m_scanned.cend())
            return it.value();
        return *m_scanned.insert(key, scan(code));
    }
    if (first)
        return *parts[0];
    if (second)
        return *parts[1];
    return {};
}

void CodeTotals::cellChanged(spreadsheet::Worksheet &sheet, int row, int column,
                             const Value &before, const Value &after)
{
    if (&sheet != m_sheet || !m_valid || row < kFirstRow)
        return;
    const bool isQuantity = column == kMoveIncoming || column == kMoveOutgoing;
    if (column != kMoveCode && !isQuantity)
        return;
    m_scanned.clear();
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
