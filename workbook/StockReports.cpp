/*
 * Builds read-only reports from the items and movements sheets: an item card, a stock list as of a
 * date, and a day-by-day journal. Every report reads movement rows through line(). That path takes
 * the date from dateAt, reading serials in the workbook's date system and texts in the configured
 * order, with texts cached by string id. Quantities come from quantityAt, where non-numbers count
 * as zero and error cells set a flag. Undated rows are kept apart from the dated totals in every
 * report. The text-date cache is state shared by all calls on one object.
 */
#include "workbook/StockReports.h"

#include "spreadsheet/book/Workbook.h"
#include "spreadsheet/format/CellStyles.h"
#include "spreadsheet/model/EqualityMatcher.h"
#include "spreadsheet/model/Worksheet.h"
#include "workbook/StockLayout.h"

#include <algorithm>
#include <iterator>
#include <map>
#include <unordered_map>

using spreadsheet::CellSlot;
using spreadsheet::Value;
using namespace StockLayout;

namespace {

bool inRange(const QDate &date, const QDate &from, const QDate &to)
{
    // An invalid bound means no limit on that side, so two invalid dates accept every date.
    return (!from.isValid() || date >= from) && (!to.isValid() || date <= to);
}

} // namespace

StockReports::StockReports(const spreadsheet::Worksheet &items,
                           const spreadsheet::Worksheet &movements, MovementDate::Order order)
    : m_items(items), m_movements(movements), m_order(order),
      m_dateSystem(movements.Parent()->cellStyles().numberFormats().dateSystem())
{
}

int StockReports::lastMovementRow() const
{
    // Takes the deepest filled row over columns A to F, so a row that holds only a balance still
    // extends the range.
    int last = 0;
    for (int c = kMoveDate; c <= kMoveBalance; ++c)
        last = std::max(last, m_movements.lastValueRowAbove(c));
    return last;
}

QString StockReports::textAt(int row, int column) const
{
    const Value v = m_movements.value(row, column);
    if (v.isEmpty())
        return {};
    return v.isError() ? v.asText() : v.toText();
}

QString StockReports::itemText(int row, int column) const
{
    const Value v = m_items.value(row, column);
    // A number is formatted with the cell's own style, so a code reads as the cell displays it.
    if (v.isNumber())
        return m_items.Parent()->cellStyles().numberFormats().text(v.asNumber(),
                                                                   m_items.style(row, column));
    if (v.isEmpty())
        return {};
    return v.isError() ? v.asText() : v.toText();
}

std::optional<QDate> StockReports::dateAt(int row) const
{
    // Reads the raw slot without building a Value. A missing column or cell gives no date.
    const spreadsheet::ColumnStore *dates = m_movements.column(kMoveDate);
    const CellSlot *slot = dates ? dates->find(row) : nullptr;
    if (!slot)
        return std::nullopt;
    if (slot->kind == CellSlot::Number)
        return MovementDate::fromSerial(slot->number, m_dateSystem);
    if (slot->kind != CellSlot::Text)
        return std::nullopt;
    // shops type the same few hundred dates a year: each text is read once
    const auto cached = m_textDates.constFind(slot->string);
    if (cached != m_textDates.cend())
        return cached.value();
    const auto date = MovementDate::fromText(m_movements.slotValue(*slot).asText(), m_order);
    m_textDates.insert(slot->string, date);
    return date;
}

StockReports::Line StockReports::line(int row) const
{
    Line l;
    l.row = row;
    l.date = dateAt(row);
    l.dateText = textAt(row, kMoveDate);
    l.code = textAt(row, kMoveCode);
    l.name = textAt(row, kMoveName);
    // Both quantities share l.error, so an error in either cell marks the line.
    l.incoming = quantityAt(row, kMoveIncoming, l.error);
    l.outgoing = quantityAt(row, kMoveOutgoing, l.error);
    return l;
}

double StockReports::quantityAt(int row, int column, bool &error) const
{
    const spreadsheet::ColumnStore *store = m_movements.column(column);
    const CellSlot *slot = store ? store->find(row) : nullptr;
    // Text, boolean and empty cells give 0 without the error flag; "5" typed as text adds nothing.
    if (slot && slot->kind == CellSlot::Number)
        return slot->number;
    if (slot && slot->kind == CellSlot::Error)
        error = true;
    return 0;
}

StockReports::ItemCard StockReports::itemCard(const Value &code, QDate from, QDate to) const
{
    ItemCard card;
    // An empty or error code leaves card.code blank unless the items table supplies it below.
    card.code = code.isEmpty() || code.isError() ? QString() : code.toText();
    card.from = from;
    card.to = to;
    const spreadsheet::EqualityMatcher matcher(code, m_movements.Parent()->strings());
    // the item's code and name as its table gives them, else as its first movement does
    card.itemRow = matcher.firstMatch(m_items.column(kItemCode), kFirstRow, spreadsheet::kMaxRows);
    if (card.itemRow > 0) {
        card.code = itemText(card.itemRow, kItemCode);
        const Value name = m_items.value(card.itemRow, kItemName);
        card.name = name.isEmpty() || name.isError() ? QString() : name.toText();
    }
    std::vector<Line> dated;
    double carried = 0;
    if (const spreadsheet::ColumnStore *codes = m_movements.column(kMoveCode)) {
        codes->forEachValue(kFirstRow, spreadsheet::kMaxRows, [&](int row, const CellSlot &slot) {
            if (!matcher.matches(slot))
                return;
            Line l = line(row);
            // When the table gave no name, the first matching movement with a name fills it in.
            if (card.name.isEmpty())
                card.name = l.name;
            if (l.error)
                ++card.errors;
            if (!l.date) {
                card.undatedIncoming += l.incoming;
                card.undatedOutgoing += l.outgoing;
                card.undated.push_back(std::move(l));
            } else if (from.isValid() && *l.date < from)
                carried += l.incoming - l.outgoing;
            else if (inRange(*l.date, from, to))
                dated.push_back(std::move(l));
        });
    }
    // stable_sort keeps rows of the same date in sheet order, so the running balance follows entry
    // order within a day.
    std::stable_sort(dated.begin(), dated.end(),
                     [](const Line &a, const Line &b) { return *a.date < *b.date; });
    card.carried = carried;
    // Rows before from were folded into carried, and rows after to were dropped, so closing is the
    // balance at to without undated rows. For example, carried 10 followed by +5 and -3 gives
    // balances of 15 and 12, and a closing of 12.
    double balance = carried;
    for (Line &l : dated) {
        balance += l.incoming - l.outgoing;
        l.balance = balance;
        card.incoming += l.incoming;
        card.outgoing += l.outgoing;
    }
    card.closing = balance;
    card.lines = std::move(dated);
    return card;
}

StockReports::Stock StockReports::stock(QDate asOf) const
{
    Stock report;
    report.asOf = asOf;
    const spreadsheet::StringPool &strings = m_movements.Parent()->strings();
    // The movement rows filed once by what a code finds them by, as the running totals file them:
    // a number's rows, the texts that read as it, a folded text's rows. The buckets a code looks
    // in hold exactly the rows the code-matching rule matches (ReportsTest holds them to it).
    std::vector<std::vector<int>> buckets;
    // numbers indexes numeric cells, textsAsNumber indexes texts that parse as numbers, and texts
    // indexes case-folded texts. Booleans use the two ids trues and falses, which stay -1 until
    // first seen.
    std::unordered_map<double, int> numbers, textsAsNumber;
    QHash<QString, int> texts;
    // Returns the bucket index for key, appending an empty bucket when the key is new.
    const auto bucket = [&buckets](auto &index, const auto &key) {
        const auto [it, added] = index.try_emplace(key, int(buckets.size()));
        if (added)
            buckets.emplace_back();
        return it->second;
    };
    int trues = -1, falses = -1;
    const int last = lastMovementRow();
    if (const spreadsheet::ColumnStore *codes = m_movements.column(kMoveCode)) {
        // each distinct text is folded and read as a number once
        QHash<quint32, std::pair<int, int>> textBuckets;
        codes->forEachValue(kFirstRow, last, [&](int row, const CellSlot &slot) {
            switch (slot.kind) {
            case CellSlot::Number:
                buckets[size_t(bucket(numbers, slot.number))].push_back(row);
                break;
            case CellSlot::Boolean: {
                int &b = slot.number != 0 ? trues : falses;
                if (b < 0) {
                    b = int(buckets.size());
                    buckets.emplace_back();
                }
                buckets[size_t(b)].push_back(row);
                break;
            }
            case CellSlot::Text: {
                auto known = textBuckets.constFind(slot.string);
                if (known == textBuckets.cend()) {
                    const QString &text = strings.at(slot.string);
                    auto folded = texts.constFind(text.toCaseFolded());
                    if (folded == texts.cend()) {
                        // Different string ids with equal folding, such as "ab" and "AB", share
                        // one folded bucket.
                        folded = texts.insert(text.toCaseFolded(), int(buckets.size()));
                        buckets.emplace_back();
                    }
                    const auto n = spreadsheet::parsePlainNumber(text);
                    known = textBuckets.insert(
                        slot.string, {folded.value(), n ? bucket(textsAsNumber, *n) : -1});
                }
                // A numeric text's row goes into two buckets. set_union below relies on each
                // bucket holding rows in ascending order.
                buckets[size_t(known->first)].push_back(row);
                if (known->second >= 0)
                    buckets[size_t(known->second)].push_back(row);
                break;
            }
            default:
                break;
            }
        });
    }
    const auto rowsOf = [&buckets](int b) -> const std::vector<int> * {
        return b < 0 ? nullptr : &buckets[size_t(b)];
    };
    const auto numberRows = [&](const std::unordered_map<double, int> &index, double n) {
        const auto it = index.find(n);
        return rowsOf(it == index.end() ? -1 : it->second);
    };
    // kFirstRow - 1 keeps the loop empty when the items sheet has neither codes nor names.
    const int lastItem = std::max({m_items.lastValueRowAbove(kItemCode),
                                   m_items.lastValueRowAbove(kItemName), kFirstRow - 1});
    for (int itemRow = kFirstRow; itemRow <= lastItem; ++itemRow) {
        const Value code = m_items.value(itemRow, kItemCode);
        const Value name = m_items.value(itemRow, kItemName);
        // Only rows with neither code nor name are skipped; a row with a name but no code still
        // gets a line.
        if (code.isEmpty() && name.isEmpty())
            continue;
        StockLine item;
        item.row = itemRow;
        item.code = itemText(itemRow, kItemCode);
        item.name = name.isEmpty() ? QString() : (name.isError() ? name.asText() : name.toText());
        const std::vector<int> *parts[2] = {nullptr, nullptr};
        // A numeric code matches numeric cells and texts that read as that number. A text code
        // matches texts equal up to case and, when it reads as a number, numeric cells too. For
        // example, code 7 matches 7 and "7", and "A1" matches "a1".
        if (code.isNumber()) {
            parts[0] = numberRows(numbers, code.asNumber());
            parts[1] = numberRows(textsAsNumber, code.asNumber());
        } else if (code.isText()) {
            parts[0] = rowsOf(texts.value(code.asText().toCaseFolded(), -1));
            if (const auto n = spreadsheet::parsePlainNumber(code.asText()))
                parts[1] = numberRows(numbers, *n);
        } else if (code.isBoolean()) {
            parts[0] = rowsOf(code.asBoolean() ? trues : falses);
        }
        // in row order, as the conditional sum adds them
        std::vector<int> rows;
        // The two parts hold rows of different cell kinds, so their union is a merge in row order
        // with no shared row.
        if (parts[0] && parts[1]) {
            std::set_union(parts[0]->begin(), parts[0]->end(), parts[1]->begin(), parts[1]->end(),
                           std::back_inserter(rows));
        } else if (parts[0] || parts[1]) {
            rows = parts[0] ? *parts[0] : *parts[1];
        }
        for (const int row : rows) {
            const auto date = dateAt(row);
            // Rows dated after asOf are skipped, and an invalid asOf keeps them all. Undated rows
            // are never skipped here but are counted apart.
            if (date && asOf.isValid() && *date > asOf)
                continue;
            bool error = false;
            const double incoming = quantityAt(row, kMoveIncoming, error);
            const double outgoing = quantityAt(row, kMoveOutgoing, error);
            item.errors += error;
            // a row of no date is in no balance as of a date, as on the item card
            if (date) {
                item.incoming += incoming;
                item.outgoing += outgoing;
            } else {
                ++item.undated;
                item.undatedIncoming += incoming;
                item.undatedOutgoing += outgoing;
            }
        }
        // The balance leaves undated quantities out; they are reported separately.
        item.balance = item.incoming - item.outgoing;
        report.incoming += item.incoming;
        report.outgoing += item.outgoing;
        report.balance += item.balance;
        report.undated += item.undated;
        report.undatedIncoming += item.undatedIncoming;
        report.undatedOutgoing += item.undatedOutgoing;
        report.errors += item.errors;
        report.items.push_back(std::move(item));
    }
    return report;
}

StockReports::Journal StockReports::journal(QDate from, QDate to) const
{
    Journal journal;
    journal.from = from;
    journal.to = to;
    // std::map keeps the days in ascending date order for the output.
    std::map<QDate, Day> days;
    const int last = lastMovementRow();
    for (int row = kFirstRow; row <= last; ++row) {
        bool filled = false;
        // A row counts when any cell from date to outgoing holds something, so a row with only a
        // balance is skipped.
        for (int c = kMoveDate; c <= kMoveOutgoing && !filled; ++c)
            filled = !m_movements.value(row, c).isEmpty();
        if (!filled)
            continue;
        Line l = line(row);
        if (!l.date) {
            journal.undatedIncoming += l.incoming;
            journal.undatedOutgoing += l.outgoing;
            journal.undated.push_back(std::move(l));
            continue;
        }
        // An undated row is kept whatever the range, while a dated row outside it is dropped.
        if (!inRange(*l.date, from, to))
            continue;
        Day &day = days[*l.date];
        day.date = *l.date;
        day.incoming += l.incoming;
        day.outgoing += l.outgoing;
        journal.incoming += l.incoming;
        journal.outgoing += l.outgoing;
        day.lines.push_back(std::move(l));
    }
    for (auto &[date, day] : days)
        journal.days.push_back(std::move(day));
    return journal;
}

QStringList StockReports::headerTexts() const
{
    QStringList out;
    // Reads A1 to A6 of the items sheet, trimmed, skipping cells that are not text or are blank.
    for (int row = 1; row <= 6; ++row) {
        const Value v = m_items.value(row, 1);
        if (v.isText() && !v.asText().trimmed().isEmpty())
            out << v.asText().trimmed();
    }
    return out;
}
