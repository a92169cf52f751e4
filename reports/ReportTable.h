#pragma once

#include "spreadsheet/base/Error.h"
#include "workbook/StockReports.h"

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QStringList>
#include <utility>
#include <vector>

// A report laid out as a table, the one form the report window, the printed pages, the PDF and
// the CSV all show: its title and range, the workbook's header texts, column headings and rows,
// some of them headings, totals or negative balances.
class ReportTable
{
public:
    enum class RowKind
    {
        Line,
        Heading, // a day of the journal, or the rows whose date cannot be read
        Total,
        Negative // a negative balance, marked
    };
    struct Row
    {
        QStringList cells;
        RowKind kind = RowKind::Line;
    };

    QString title;
    QString range;      // the dates the report covers, in words
    QStringList header; // the shop's name and lines, from the items sheet
    QStringList columns;
    std::vector<Row> rows;
    std::vector<std::pair<QDate, double>> balances; // the item card's balance after each date

    // Every date shown in the one form given; a row whose date cannot be read shows its cell.
    static ReportTable itemCard(const StockReports::ItemCard &card, const QStringList &header,
                                MovementDate::Form form = MovementDate::Form::Iso);
    static ReportTable stock(const StockReports::Stock &stock, const QStringList &header,
                             MovementDate::Form form = MovementDate::Form::Iso);
    static ReportTable journal(const StockReports::Journal &journal, const QStringList &header,
                               MovementDate::Form form = MovementDate::Form::Iso);

    // Comma-separated, UTF-8 after a byte-order mark (spreadsheet programs read Arabic right
    // only with it), every field quoted: the columns and the rows, headings and totals
    // included, after a line with the title and range.
    QByteArray csv() const;
    // The CSV put in place whole, read back before it replaces a file. Error: SaveFailed.
    [[nodiscard]] spreadsheet::Status writeCsv(const QString &path) const;

    // A cell as a right-to-left page shows it: a negative number kept whole as "-6" (isolated
    // left to right), where the page's direction would move its sign to the other end, and
    // beside Arabic words each date or time kept in its own order.
    static QString displayText(const QString &cell);
};
