/*
 * Keeps, per item code, running incoming and outgoing sums over the movements sheet by observing
 * the workbook's cell changes. rebuild scans the code column once and sorts each row into a number
 * bucket, a case-folded text bucket (plus the number bucket the text parses as), or a true or
 * false bucket. totalsFor rebuilds on demand whenever m_valid is false, then answers from the
 * buckets. cellChanged extends the sums in place only for edits that append below the counted
 * rows, and otherwise marks them invalid. The observer registration is undone either by the
 * destructor or by workbookClosing, whichever comes first.
 */
#include "workbook/CodeTotals.h"

#include "spreadsheet/base/Error.h"
#include "spreadsheet/book/Workbook.h"
#include "spreadsheet/model/Worksheet.h"
#include "workbook/StockLayout.h"

using spreadsheet::CellSlot;
using spreadsheet::Value;
using namespace StockLayout;

// The totals start invalid, so the first totalsFor builds them.
CodeTotals::CodeTotals(spreadsheet::Worksheet *movements)
    : m_sheet(movements), m_book(movements->Parent())
{
    m_book->addObserver(this);
}

CodeTotals::~CodeTotals()
{
    // m_book is null after workbookClosing, which has already removed the observer.
    if (m_book)
        m_book->removeObserver(this);
}

void CodeTotals::workbookClosing(spreadsheet::Workbook &book)
{
    book.removeObserver(this);
    m_book = nullptr;
    // A null sheet makes totalsFor throw SheetMissing instead of reading a closed workbook.
    m_sheet = nullptr;
    m_valid = false;
}

CodeTotals::Quantities CodeTotals::quantities(int row, bool incoming, bool outgoing) const
{
    // A missing column store or an absent cell gives null, which add skips.
    const auto at = [&](int column) -> const CellSlot * {
        const spreadsheet::ColumnStore *store = m_sheet->column(column);
        return store ? store->find(row) : nullptr;
    };
    // Only the requested columns are looked up; addRow asks for just the column that changed.
    return {incoming ? at(kMoveIncoming) : nullptr, outgoing ? at(kMoveOutgoing) : nullptr};
}

void CodeTotals::add(Totals &t, const Quantities &q)
{
    // Numbers add to the sum and count; errors count without adding; other kinds do neither. For
    // example, incoming 5 with an error outgoing gives incoming +5, errors 1 and cells 2.
    const auto take = [&](const CellSlot *slot, double &sum) {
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
    take(q.incoming, t.incoming);
    take(q.outgoing, t.outgoing);
}

int CodeTotals::numberSlot(double n)
{
    // try_emplace gives the next index only to a number not seen before, and the appended Entry
    // keeps index equal to position.
    const auto [it, added] = m_numberIndex.try_emplace(n, int(m_numbers.size()));
    if (added)
        m_numbers.emplace_back();
    return it->second;
}

int CodeTotals::textSlot(const QString &folded)
{
    // The same scheme for case-folded texts, so "ABC" and "abc" share one bucket.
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
    const Quantities q = quantities(row, incoming, outgoing);
    switch (code.kind()) {
    case Value::Kind::Number: {
        const int number = numberSlot(code.asNumber());
        Entry &entry = m_numbers[size_t(number)];
        add(entry.numbers, q);
        add(entry.either, q);
        listRow(row, number, -1);
        break;
    }
    // A text counts in its text bucket and, if it reads as a plain number, also in that number's
    // textsAsNumber and either totals: "035" adds to the text "035" and to the number 35.
    case Value::Kind::Text: {
        const int text = textSlot(code.asText().toCaseFolded());
        add(m_texts[size_t(text)], q);
        int number = -1;
        if (const auto n = spreadsheet::parsePlainNumber(code.asText())) {
            number = numberSlot(*n);
            Entry &entry = m_numbers[size_t(number)];
            add(entry.textsAsNumber, q);
            add(entry.either, q);
        }
        // Listed only under its text bucket; the number lists hold number cells only.
        listRow(row, -1, text);
        break;
    }
    case Value::Kind::Boolean:
        // Boolean codes go to the true or false totals only.
        add(code.asBoolean() ? m_true : m_false, q);
        break;
    case Value::Kind::Empty:
    case Value::Kind::Error:
        break;
    }
}

void CodeTotals::listRow(int row, int number, int text)
{
    // Row lists exist only after listRows has run once; until then there is nothing to extend.
    if (!m_rowsListed)
        return;
    // Grown first because addRow may just have made a bucket whose list does not exist yet.
    m_numberRows.resize(m_numbers.size());
    m_textRows.resize(m_texts.size());
    // A row's two quantities come one at a time: the row is listed once.
    const auto append = [row](std::vector<int> &rows) {
        if (rows.empty() || rows.back() != row)
            rows.push_back(row);
    };
    if (number >= 0)
        append(m_numberRows[size_t(number)]);
    if (text >= 0)
        append(m_textRows[size_t(text)]);
}

void CodeTotals::listRows()
{
    m_numberRows.assign(m_numbers.size(), {});
    m_textRows.assign(m_texts.size(), {});
    m_rowsListed = true;
    const spreadsheet::ColumnStore *codes = m_sheet->column(kMoveCode);
    if (!codes)
        return;
    // A code without a bucket has no quantity counted yet: its row waits for listRow.
    QHash<quint32, int> textBuckets;
    // A number cell joins only a bucket that already exists; a number without a bucket has had no
    // quantity counted.
    codes->forEachValue(kFirstRow, kLastRow, [&](int row, const CellSlot &slot) {
        if (slot.kind == CellSlot::Number) {
            if (const auto it = m_numberIndex.find(slot.number); it != m_numberIndex.end())
                m_numberRows[size_t(it->second)].push_back(row);
            return;
        }
        if (slot.kind != CellSlot::Text)
            return;
        // Caches, per string-table id, the bucket index or -1, so each distinct string is folded
        // and looked up once.
        auto it = textBuckets.constFind(slot.string);
        if (it == textBuckets.cend())
            it = textBuckets.insert(
                slot.string,
                m_textIndex.value(m_book->strings().at(slot.string).toCaseFolded(), -1));
        if (it.value() >= 0)
            m_textRows[size_t(it.value())].push_back(row);
    });
}

// Merges two ascending row lists, taking the smaller row first with ties going to b; a={3,7} and
// b={5} are summed as rows 3, 5, 7, which repeats the rounding of a row-by-row sum.
CodeTotals::Totals CodeTotals::inRowOrder(const std::vector<int> &a,
                                          const std::vector<int> &b) const
{
    Totals t;
    size_t i = 0, j = 0;
    while (i < a.size() || j < b.size()) {
        const bool fromA = j == b.size() || (i < a.size() && a[i] < b[j]);
        add(t, quantities(fromA ? a[i++] : b[j++], true, true));
    }
    return t;
}

void CodeTotals::rebuild()
{
    // Everything is cleared, row lists included, because the bucket indices are handed out afresh.
    m_numbers.clear();
    m_numberIndex.clear();
    m_texts.clear();
    m_textIndex.clear();
    m_true = m_false = {};
    m_lastRow = 0;
    m_appendRow = 0;
    m_rowsListed = false;
    m_numberRows = {};
    m_textRows = {};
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
            // m_lastRow ends at the last row visited that holds a code.
            m_lastRow = row;
            switch (slot.kind) {
            case CellSlot::Number: {
                const Quantities q = quantities(row, true, true);
                Entry &entry = m_numbers[size_t(numberSlot(slot.number))];
                add(entry.numbers, q);
                add(entry.either, q);
                break;
            }
            case CellSlot::Text: {
                auto it = textTargets.constFind(slot.string);
                if (it == textTargets.cend()) {
                    const QString &text = m_book->strings().at(slot.string);
                    const auto n = spreadsheet::parsePlainNumber(text);
                    it = textTargets.insert(
                        slot.string, {textSlot(text.toCaseFolded()), n ? numberSlot(*n) : -1});
                }
                const Quantities q = quantities(row, true, true);
                add(m_texts[size_t(it->text)], q);
                if (it->number >= 0) {
                    Entry &entry = m_numbers[size_t(it->number)];
                    add(entry.textsAsNumber, q);
                    add(entry.either, q);
                }
                break;
            }
            case CellSlot::Boolean:
                // A boolean slot keeps its truth in number.
                add(slot.number != 0 ? m_true : m_false, quantities(row, true, true));
                break;
            default:
                break;
            }
        });
    }
    // Taking the sheet's last row means that a code or quantity typed later into an existing row
    // without a code is not taken for an append.
    m_lastRow = std::max(m_lastRow, m_sheet->lastRow());
    m_valid = true;
}

CodeTotals::Totals CodeTotals::totalsFor(const Value &code)
{
    if (!m_sheet)
        throw spreadsheet::RuntimeError(spreadsheet::ErrorCode::SheetMissing);
    if (!m_valid)
        rebuild();
    // The buckets that hold the matching rows; one of them is summed in row order already.
    const Totals *parts[2] = {nullptr, nullptr};
    int number = -1, text = -1;
    switch (code.kind()) {
    // A number matches number cells and also texts that read as it.
    case Value::Kind::Number:
        if (const auto it = m_numberIndex.find(code.asNumber()); it != m_numberIndex.end()) {
            number = it->second;
            parts[0] = &m_numbers[size_t(number)].numbers;
            parts[1] = &m_numbers[size_t(number)].textsAsNumber;
        }
        break;
    // A text matches texts equal under case folding and number cells of its parsed value, but not
    // other texts with that value: "035" does not match the text "35".
    case Value::Kind::Text: {
        if (const auto it = m_textIndex.constFind(code.asText().toCaseFolded());
            it != m_textIndex.cend()) {
            text = it.value();
            parts[0] = &m_texts[size_t(text)];
        }
        if (const auto n = spreadsheet::parsePlainNumber(code.asText())) {
            if (const auto it = m_numberIndex.find(*n); it != m_numberIndex.end()) {
                number = it->second;
                parts[1] = &m_numbers[size_t(number)].numbers;
            }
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
    // A bucket with no counted cells counts as absent, so only one part can decide the result.
    const bool first = parts[0] && parts[0]->cells > 0;
    const bool second = parts[1] && parts[1]->cells > 0;
    // Rows of two buckets interleave: only a sum in row order gives the conditional sum's bits.
    if (first && second) {
        // For a number, either already merges both kinds in row order, as the rows were added.
        if (code.isNumber())
            return m_numbers[size_t(number)].either;
        // Rare: the items sheet holds the code as a text, the movements both ways.
        if (!m_rowsListed)
            listRows();
        return inRowOrder(m_textRows[size_t(text)], m_numberRows[size_t(number)]);
    }
    if (first)
        return *parts[0];
    if (second)
        return *parts[1];
    // No bucket matched: all zeros and no errors.
    return {};
}

void CodeTotals::cellChanged(spreadsheet::Worksheet &sheet, int row, int column,
                             const Value &before, const Value &after)
{
    // Invalid totals rebuild anyway, and header rows hold no movements.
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
    // A number or error already counted cannot be taken out in place, whereas an empty or text
    // quantity was never counted, so adding the new one stays exact.
    if (before.isNumber() || before.isError()) {
        m_valid = false;
        return;
    }
    // Only the changed column is added, so the row's other quantity, counted earlier, is not
    // counted twice.
    addRow(row, column == kMoveIncoming, column == kMoveOutgoing);
    Q_UNUSED(after);
}
