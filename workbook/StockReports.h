#pragma once

#include "spreadsheet/model/Value.h"
#include "workbook/MovementDate.h"

#include <QDate>
#include <QHash>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace spreadsheet {
class Worksheet;
}

// The three reports of a stock workbook, computed from the movement rows themselves (never from
// the summary columns, which may be stale): the item card, the stock report as of a date, and the
// movement journal. A row's code matches an item's by the code-matching rule of the current
// balance, and quantities count as the conditional sum counts them: numbers are added in row
// order, texts are not, and an error is counted apart. A row whose date cannot be read belongs to
// no date: no balance as of a date counts it, so that the card and the stock report agree on
// every date, and every report sums its quantities apart (the card and the journal list it under
// its own heading). Real dates count in the workbook's own date system (from 1900 or 1904).
class StockReports
{
public:
    struct Line
    {
        int row = 0;
        std::optional<QDate> date;
        QString dateText; // the date cell's text, what a row without a readable date shows
        QString code;
        QString name;
        double incoming = 0;
        double outgoing = 0;
        bool error = false; // a quantity holds an error value
        double balance = 0; // running, on the item card
    };
    struct ItemCard
    {
        int itemRow = 0; // of the items table; 0 when the code is no item's
        QString code;    // as the items table shows it, else as given
        QString name;
        QDate from, to;          // invalid: open
        double carried = 0;      // the balance of the rows before `from`
        std::vector<Line> lines; // in date order, rows of one date in row order
        std::vector<Line> undated;
        double incoming = 0, outgoing = 0; // of `lines`
        double closing = 0;
        double undatedIncoming = 0, undatedOutgoing = 0;
        int errors = 0;
    };
    struct StockLine
    {
        int row = 0;  // of the items table
        QString code; // as the items table shows it
        QString name;
        double incoming = 0, outgoing = 0, balance = 0; // of the rows dated up to the day
        int undated = 0; // rows whose date cannot be read, summed apart
        double undatedIncoming = 0, undatedOutgoing = 0;
        int errors = 0;
    };
    struct Stock
    {
        QDate asOf;
        std::vector<StockLine> items;
        double incoming = 0, outgoing = 0, balance = 0;
        int undated = 0;
        double undatedIncoming = 0, undatedOutgoing = 0;
        int errors = 0;
    };
    struct Day
    {
        QDate date;
        std::vector<Line> lines;
        double incoming = 0, outgoing = 0;
    };
    struct Journal
    {
        QDate from, to;
        std::vector<Day> days;
        std::vector<Line> undated;
        double incoming = 0, outgoing = 0;
        double undatedIncoming = 0, undatedOutgoing = 0;
    };

    StockReports(const spreadsheet::Worksheet &items, const spreadsheet::Worksheet &movements,
                 MovementDate::Order order = MovementDate::Order::DayFirst);

    // Computed for any code; itemRow says whether it is an item's.
    ItemCard itemCard(const spreadsheet::Value &code, QDate from = {}, QDate to = {}) const;
    Stock stock(QDate asOf) const;
    Journal journal(QDate from = {}, QDate to = {}) const;
    // What the top of the items sheet says (the shop's name and lines), for a printed page.
    QStringList headerTexts() const;

private:
    Line line(int row) const;
    // A number in the cell, or 0; an error value sets `error`.
    double quantityAt(int row, int column, bool &error) const;
    std::optional<QDate> dateAt(int row) const;
    QString textAt(int row, int column) const;
    // An items cell as the sheet shows it: a number in its number format.
    QString itemText(int row, int column) const;
    int lastMovementRow() const;

    const spreadsheet::Worksheet &m_items;
    const spreadsheet::Worksheet &m_movements;
    MovementDate::Order m_order;
    MovementDate::DateSystem m_dateSystem;
    mutable QHash<quint32, std::optional<QDate>> m_textDates; // by string index
};
