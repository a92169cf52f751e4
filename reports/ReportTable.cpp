/*
 * Builds the printable table of each stock report: item card, stock and journal. Each builder sets
 * title, range, header texts and column headings, then appends line rows and total rows. When some
 * movements have unreadable dates, a heading row with their sums and then their own lines follow.
 * Numbers go through number(), so a negative zero never shows. displayText() is applied only when
 * painting, so cells keep their plain text in the CSV.
 */
#include "reports/ReportTable.h"

#include "spreadsheet/io/AtomicFile.h"

#include <QRegularExpression>
#include <algorithm>

namespace {

QString number(double n)
{
    // -0 compares equal to 0, so both become 0 before formatting.
    return spreadsheet::formatNumber(n == 0 ? 0 : n); // no "-0"
}

QString rangeText(const QDate &from, const QDate &to, MovementDate::Form form)
{
    const auto day = [form](const QDate &date) { return MovementDate::toText(date, form); };
    // An invalid date leaves that end open; with both ends invalid the range reads as all
    // movements.
    if (from.isValid() && to.isValid())
        return QStringLiteral("من %1 إلى %2").arg(day(from), day(to));
    if (from.isValid())
        return QStringLiteral("من %1").arg(day(from));
    if (to.isValid())
        return QStringLiteral("حتى %1").arg(day(to));
    return QStringLiteral("كل الحركات");
}

const QString kUndated = QStringLiteral("حركات تاريخها غير مقروء");
const QString kError = QStringLiteral("#خطأ");

QString csvField(const QString &text)
{
    // Every field is quoted and inner quotes are doubled: a"b becomes "a""b".
    QString quoted = text;
    quoted.replace(u'"', QStringLiteral("\"\""));
    return u'"' + quoted + u'"';
}

} // namespace

ReportTable ReportTable::itemCard(const StockReports::ItemCard &card, const QStringList &header,
                                  MovementDate::Form form)
{
    ReportTable t;
    t.title = QStringLiteral("كارت الصنف: %1 %2").arg(card.code, card.name).trimmed();
    t.range = rangeText(card.from, card.to, form);
    t.header = header;
    t.columns = {QStringLiteral("التاريخ"), QStringLiteral("الصف"), QStringLiteral("الوارد"),
                 QStringLiteral("المنصرف"), QStringLiteral("الرصيد")};
    t.rows.push_back(
        {{QString(), QString(), QString(), QString(), number(card.carried)}, RowKind::Heading});
    // The carried-forward row is a heading, so its label spreads over the empty cells before the
    // balance.
    t.rows.back().cells[0] = QStringLiteral("رصيد منقول");
    for (const auto &l : card.lines) {
        t.rows.push_back(
            {{MovementDate::toText(*l.date, form), QString::number(l.row),
              l.error ? kError : number(l.incoming), number(l.outgoing), number(l.balance)},
             l.balance < 0 ? RowKind::Negative : RowKind::Line});
        // One entry per date keeps the balance after that date's last consecutive line. Lines
        // dated d1, d1, d2 with balances 5, 3, 7 give (d1, 3) and (d2, 7).
        if (t.balances.empty() || t.balances.back().first != *l.date)
            t.balances.emplace_back(*l.date, l.balance);
        else
            t.balances.back().second = l.balance;
    }
    t.rows.push_back({{QStringLiteral("الإجمالي"), QString(), number(card.incoming),
                       number(card.outgoing), number(card.closing)},
                      RowKind::Total});
    // Undated lines carry no balance cell, since they are not counted in any balance above.
    if (!card.undated.empty()) {
        // their sums on their heading: in no balance above, and not lost
        t.rows.push_back({{kUndated, QString(), number(card.undatedIncoming),
                           number(card.undatedOutgoing), QString()},
                          RowKind::Heading});
        for (const auto &l : card.undated)
            t.rows.push_back(
                {{l.dateText, QString::number(l.row), l.error ? kError : number(l.incoming),
                  number(l.outgoing), QString()},
                 RowKind::Line});
    }
    return t;
}

ReportTable ReportTable::stock(const StockReports::Stock &stock, const QStringList &header,
                               MovementDate::Form form)
{
    ReportTable t;
    t.title = QStringLiteral("تقرير المخزون");
    t.range = QStringLiteral("حتى %1").arg(MovementDate::toText(stock.asOf, form));
    t.header = header;
    t.columns = {QStringLiteral("الكود"), QStringLiteral("اسم الصنف"), QStringLiteral("الوارد"),
                 QStringLiteral("المنصرف"), QStringLiteral("الرصيد")};
    for (const auto &item : stock.items)
        t.rows.push_back({{item.code, item.name, number(item.incoming), number(item.outgoing),
                           number(item.balance)},
                          item.balance < 0 ? RowKind::Negative : RowKind::Line});
    t.rows.push_back({{QStringLiteral("الإجمالي"), QString(), number(stock.incoming),
                       number(stock.outgoing), number(stock.balance)},
                      RowKind::Total});
    // stock.undated is a count. Only items that have undated movements get a line under the
    // heading.
    if (stock.undated > 0) {
        // the heading carries the sums of all of them, each item's line its own
        t.rows.push_back({{kUndated, QString(), number(stock.undatedIncoming),
                           number(stock.undatedOutgoing), QString()},
                          RowKind::Heading});
        for (const auto &item : stock.items) {
            if (item.undated > 0)
                t.rows.push_back({{item.code, item.name, number(item.undatedIncoming),
                                   number(item.undatedOutgoing), QString()},
                                  RowKind::Line});
        }
    }
    return t;
}

ReportTable ReportTable::journal(const StockReports::Journal &journal, const QStringList &header,
                                 MovementDate::Form form)
{
    ReportTable t;
    t.title = QStringLiteral("دفتر الحركة");
    t.range = rangeText(journal.from, journal.to, form);
    t.header = header;
    t.columns = {QStringLiteral("التاريخ"), QStringLiteral("الكود"), QStringLiteral("الاسم"),
                 QStringLiteral("الوارد"), QStringLiteral("المنصرف")};
    // Each day's lines are followed by that day's total row, and a grand total ends the dated
    // part.
    for (const auto &d : journal.days) {
        const QString day = MovementDate::toText(d.date, form);
        for (const auto &l : d.lines)
            t.rows.push_back(
                {{day, l.code, l.name, number(l.incoming), number(l.outgoing)}, RowKind::Line});
        t.rows.push_back({{QStringLiteral("إجمالي %1").arg(day), QString(), QString(),
                           number(d.incoming), number(d.outgoing)},
                          RowKind::Total});
    }
    t.rows.push_back({{QStringLiteral("الإجمالي"), QString(), QString(), number(journal.incoming),
                       number(journal.outgoing)},
                      RowKind::Total});
    if (!journal.undated.empty()) {
        t.rows.push_back({{kUndated, QString(), QString(), number(journal.undatedIncoming),
                           number(journal.undatedOutgoing)},
                          RowKind::Heading});
        for (const auto &l : journal.undated)
            t.rows.push_back({{l.dateText, l.code, l.name, number(l.incoming), number(l.outgoing)},
                              RowKind::Line});
    }
    return t;
}

QString ReportTable::displayText(const QString &cell)
{
    // A minus sign followed by a digit is wrapped in a left-to-right isolate (U+2066 to U+2069),
    // so the sign stays before the digits on a right-to-left line.
    if (cell.size() > 1 && cell.front() == u'-' && cell[1].isDigit())
        return QChar(0x2066) + cell + QChar(0x2069);
    // Beside Arabic words the parts of a date or time would be laid out right to left
    // ("31-12-2025" for 2025-12-31): each such run keeps its own order.
    const bool rightToLeft = std::any_of(cell.begin(), cell.end(), [](QChar c) {
        const auto d = c.direction();
        return d == QChar::DirR || d == QChar::DirAL;
    });
    // A cell with no right-to-left letter is shown as it is.
    if (!rightToLeft)
        return cell;
    // Matches runs of Western or Arabic-Indic digits joined by -, /, . or :. Each run is wrapped
    // in isolates, with \1 being the matched run.
    static const QRegularExpression dated(
        QStringLiteral("([0-9\\x{0660}-\\x{0669}]+(?:[-/.:][0-9\\x{0660}-\\x{0669}]+)+)"));
    QString shown = cell;
    shown.replace(dated, QChar(0x2066) + QStringLiteral("\\1") + QChar(0x2069));
    return shown;
}

QByteArray ReportTable::csv() const
{
    // The byte order mark lets spreadsheet programs read the file as UTF-8. The first line holds
    // title and range, then the column headings, then one line per row with as many fields as the
    // row has cells.
    QString out = QChar(0xFEFF) + csvField(title) + u',' + csvField(range) + u'\n';
    const auto line = [&out](const QStringList &cells) {
        QStringList fields;
        for (const QString &c : cells)
            fields << csvField(c);
        out += fields.join(u',') + u'\n';
    };
    line(columns);
    for (const Row &r : rows)
        line(r.cells);
    return out.toUtf8();
}

spreadsheet::Status ReportTable::writeCsv(const QString &path) const
{
    const QByteArray bytes = csv();
    return spreadsheet::io::saveAtomically(
        path, bytes, [&bytes](const QByteArray &written) -> spreadsheet::Status {
            // The whole file read back must equal the bytes written.
            if (written != bytes)
                return spreadsheet::Error{spreadsheet::ErrorCode::SaveFailed,
                                          QStringLiteral("written back differs")};
            return {};
        });
}
