#include "workbook/StockReports.h"

#include "spreadsheet/CodeMatcher.h"
#include "spreadsheet/Workbook.h"
#include "spreadsheet/Worksheet.h"
#include "workbook/StockLayout.h"

#include <algorithm>
#include <map>
#include <unordered_map>

using spreadsheet::CellSlot;
using spreadsheet::Value;
using namespace StockLayout;

namespace {

bool inRange(const QDate &date, const QDate &from, const QDate &to)
{
    return (!from.isValid() || date >= from) && (!to.isValid() || date <= to);
}

} // namespace

StockReports::StockReports(const spreadsheet::Worksheet &items,
                           const spreadsheet::Worksheet &movements, MovementDate::Order order)
    : m_items(items), m_movements(movements), m_order(order)
{
}

int StockReports::lastMovementRow() const
{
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

std::optional<QDate> StockReports::dateAt(int row) const
{
    const spreadsheet::ColumnStore *dates = m_movements.column(kMoveDate);
    const CellSlot *slot = dates ? dates->find(row) : nullptr;
    if (!slot)
        return std::nullopt;
    if (slot->kind == CellSlot::Number)
        return MovementDate::fromSerial(slot->number);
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
    l.dateText = l.date && m_movements.value(row, kMoveDate).isNumber()
                     ? l.date->toString(Qt::ISODate)
                     : textAt(row, kMoveDate);
    l.code = textAt(row, kMoveCode);
    l.name = textAt(row, kMoveName);
    const auto take = [&](int column, double &into) {
        const spreadsheet::ColumnStore *store = m_movements.column(column);
        const CellSlot *slot = store ? store->find(row) : nullptr;
        if (slot && slot->kind == CellSlot::Number)
            into = slot->number;
        else if (slot && slot->kind == CellSlot::Error)
            l.error = true;
    };
    take(kMoveIncoming, l.incoming);
    take(kMoveOutgoing, l.outgoing);
    return l;
}

StockReports::ItemCard StockReports::itemCard(const Value &code, QDate from, QDate to) const
{
    ItemCard card;
    card.code = code.isEmpty() || code.isError() ? QString() : code.toText();
    card.from = from;
    card.to = to;
    const spreadsheet::CodeMatcher matcher(code, m_movements.Parent()->strings());
    // the item's name as its table gives it, else as its first movement does
    if (const int itemRow =
            matcher.firstMatch(m_items.column(kItemCode), kFirstRow, spreadsheet::kMaxRows)) {
        const Value name = m_items.value(itemRow, kItemName);
        card.name = name.isEmpty() || name.isError() ? QString() : name.toText();
    }
    std::vector<Line> dated;
    double carried = 0;
    if (const spreadsheet::ColumnStore *codes = m_movements.column(kMoveCode)) {
        codes->forEachValue(kFirstRow, spreadsheet::kMaxRows, [&](int row, const CellSlot &slot) {
            if (!matcher.matches(slot))
                return;
            Line l = line(row);
            if (card.name.isEmpty())
                card.name = l.name;
            if (l.error)
                ++card.errors;
            if (!l.date)
                card.undated.push_back(std::move(l));
            else if (from.isValid() && *l.date < from)
                carried += l.incoming - l.outgoing;
            else if (inRange(*l.date, from, to))
                dated.push_back(std::move(l));
        });
    }
    std::stable_sort(dated.begin(), dated.end(),
                     [](const Line &a, const Line &b) { return *a.date < *b.date; });
    card.carried = carried;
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
    // The movement rows filed once by what a code finds them by, as the running totals file them;
    // each item then tests only its candidates against the rule itself.
    std::unordered_map<double, std::vector<int>> numbers, textsAsNumber;
    QHash<QString, std::vector<int>> texts;
    std::vector<int> trues, falses;
    const int last = lastMovementRow();
    if (const spreadsheet::ColumnStore *codes = m_movements.column(kMoveCode)) {
        QHash<quint32, std::pair<QString, std::optional<double>>> textKeys;
        codes->forEachValue(kFirstRow, last, [&](int row, const CellSlot &slot) {
            switch (slot.kind) {
            case CellSlot::Number:
                numbers[slot.number].push_back(row);
                break;
            case CellSlot::Boolean:
                (slot.number != 0 ? trues : falses).push_back(row);
                break;
            case CellSlot::Text: {
                auto key = textKeys.find(slot.string);
                if (key == textKeys.end()) {
                    const QString &text = strings.at(slot.string);
                    key = textKeys.insert(
                        slot.string, {text.toCaseFolded(), spreadsheet::parsePlainNumber(text)});
                }
                texts[key->first].push_back(row);
                if (key->second)
                    textsAsNumber[*key->second].push_back(row);
                break;
            }
            default:
                break;
            }
        });
    }
    const auto rowsOfNumber = [](const auto &map, double key) -> const std::vector<int> * {
        const auto it = map.find(key);
        return it == map.end() ? nullptr : &it->second;
    };
    const auto rowsOfText = [&texts](const QString &key) -> const std::vector<int> * {
        const auto it = texts.constFind(key);
        return it == texts.cend() ? nullptr : &it.value();
    };
    const int lastItem = std::max({m_items.lastValueRowAbove(kItemCode),
                                   m_items.lastValueRowAbove(kItemName), kFirstRow - 1});
    for (int itemRow = kFirstRow; itemRow <= lastItem; ++itemRow) {
        const Value code = m_items.value(itemRow, kItemCode);
        const Value name = m_items.value(itemRow, kItemName);
        if (code.isEmpty() && name.isEmpty())
            continue;
        StockLine item;
        item.row = itemRow;
        item.code = code.isEmpty() ? QString() : (code.isError() ? code.asText() : code.toText());
        item.name = name.isEmpty() ? QString() : (name.isError() ? name.asText() : name.toText());
        const std::vector<int> *parts[2] = {nullptr, nullptr};
        if (code.isNumber()) {
            parts[0] = rowsOfNumber(numbers, code.asNumber());
            parts[1] = rowsOfNumber(textsAsNumber, code.asNumber());
        } else if (code.isText()) {
            parts[0] = rowsOfText(code.asText().toCaseFolded());
            if (const auto n = spreadsheet::parsePlainNumber(code.asText()))
                parts[1] = rowsOfNumber(numbers, *n);
        } else if (code.isBoolean()) {
            parts[0] = code.asBoolean() ? &trues : &falses;
        }
        std::vector<int> rows;
        for (const auto *p : parts) {
            if (p)
                rows.insert(rows.end(), p->begin(), p->end());
        }
        std::sort(rows.begin(), rows.end());
        rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
        const spreadsheet::CodeMatcher matcher(code, strings);
        const spreadsheet::ColumnStore *codes = m_movements.column(kMoveCode);
        for (const int row : rows) {
            if (!matcher.matches(*codes->find(row)))
                continue;
            const auto date = dateAt(row);
            if (date && asOf.isValid() && *date > asOf)
                continue;
            const Line l = line(row);
            item.incoming += l.incoming;
            item.outgoing += l.outgoing;
            item.errors += l.error;
            item.undated += !date;
        }
        item.balance = item.incoming - item.outgoing;
        report.incoming += item.incoming;
        report.outgoing += item.outgoing;
        report.balance += item.balance;
        report.undated += item.undated;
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
    std::map<QDate, Day> days;
    const int last = lastMovementRow();
    for (int row = kFirstRow; row <= last; ++row) {
        bool filled = false;
        for (int c = kMoveDate; c <= kMoveOutgoing && !filled; ++c)
            filled = !m_movements.value(row, c).isEmpty();
        if (!filled)
            continue;
        Line l = line(row);
        if (!l.date) {
            journal.undated.push_back(std::move(l));
            continue;
        }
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
    for (int row = 1; row <= 6; ++row) {
        const Value v = m_items.value(row, 1);
        if (v.isText() && !v.asText().trimmed().isEmpty())
            out << v.asText().trimmed();
    }
    return out;
}
