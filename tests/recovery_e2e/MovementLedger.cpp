/*
 * Checks the movements sheet against the scripted movements after a crash. read turns rows 2 to
 * the last row, columns A to F, into texts, with "#error" for a cell whose reading throws. check
 * finds the movement each row's date names, recomputes the running balance per code from the rows
 * above, and reports mismatched cells, partly written rows and shown movements that are missing or
 * repeated. wholeRows gives the marks of rows whose column F is filled.
 */
#include "MovementLedger.h"

#include "ScriptedMovement.h"
#include "spreadsheet/base/Error.h"
#include "spreadsheet/model/Worksheet.h"

#include <QHash>
#include <QRegularExpression>
#include <optional>

namespace {

constexpr int kColumns = 6;

// The movement a date text names, or nothing when it names none.
std::optional<ScriptedMovement> movementOf(const QString &date)
{
    // Anchored, so only a whole date text such as run-1-move-3 names a movement.
    static const QRegularExpression pattern(QStringLiteral("^run-(\\d+)-move-(\\d+)$"));
    const QRegularExpressionMatch m = pattern.match(date);
    if (!m.hasMatch())
        return std::nullopt;
    return ScriptedMovement::at(m.captured(1).toInt(), m.captured(2).toInt());
}

double amount(const QString &text)
{
    // An empty cell counts as zero, so a movement with only an outgoing amount just subtracts.
    return text.isEmpty() ? 0.0 : text.toDouble();
}

} // namespace

QList<MovementLedger::Row> MovementLedger::read(const spreadsheet::Worksheet &movements)
{
    QList<Row> rows;
    for (int r = 2; r <= movements.lastRow(); ++r) {
        Row row;
        for (int c = 1; c <= kColumns; ++c) {
            try {
                // A cell that cannot be read still gives a text, so every row keeps six columns.
                row.append(movements.value(r, c).toText());
            } catch (const spreadsheet::RuntimeError &) {
                row.append(QStringLiteral("#error"));
            }
        }
        rows.append(row);
    }
    return rows;
}

QStringList MovementLedger::check(const QList<Row> &rows, const QSet<QString> &shownMarks)
{
    QStringList faults;
    QHash<QString, double> balance; // running balance by code, as the program keeps it
    QHash<QString, int> seen;
    for (int i = 0; i < rows.size(); ++i) {
        const Row &row = rows[i];
        // The list starts at sheet row 2, so index 0 is row 2.
        const int sheetRow = i + 2;
        // A row of another width is not looked up at all and is reported as naming no movement.
        const auto movement = row.size() == kColumns ? movementOf(row[0]) : std::nullopt;
        if (!movement) {
            faults.append(QStringLiteral("row %1 names no movement: %2")
                              .arg(sheetRow)
                              .arg(row.join(QLatin1Char('|'))));
            continue;
        }
        ++seen[row[0]];
        // Added before the expected values are built, so this row's own amounts are in its
        // balance: code 1001 in 5, then out 2, gives 5, then 3.
        if (!row[1].isEmpty())
            balance[row[1]] += amount(row[3]) - amount(row[4]);
        // The expected balance is looked up by the scripted code; a row with another code also
        // fails in column B.
        const QStringList expected = {
            movement->date,     movement->code,     movement->name,
            movement->incoming, movement->outgoing, QString::number(balance.value(movement->code))};
        // filled is one past the last nonempty cell: A to C and E filled with D empty gives 5, so
        // D is still compared and F is not.
        int filled = 0;
        for (int c = 0; c < kColumns; ++c) {
            if (!row[c].isEmpty())
                filled = c + 1;
        }
        for (int c = 0; c < filled; ++c) {
            // Column F is compared as a number, so "5" and "5.0" agree, and it must not be empty.
            const bool same = c == 5 ? amount(row[c]) == amount(expected[c]) && !row[c].isEmpty()
                                     : row[c] == expected[c];
            if (!same) {
                faults.append(QStringLiteral("row %1 column %2 holds '%3', not '%4'")
                                  .arg(sheetRow)
                                  .arg(QChar(u'A' + c))
                                  .arg(row[c], expected[c]));
            }
        }
        // A posting is one action: its row is there whole or not at all.
        if (filled < kColumns)
            faults.append(
                QStringLiteral("row %1: movement %2 only partly there").arg(sheetRow).arg(row[0]));
    }
    for (const QString &mark : shownMarks) {
        // 0 means a shown movement was lost and 2 means it was written twice.
        if (seen.value(mark) != 1)
            faults.append(QStringLiteral("shown movement %1 is there %2 times")
                              .arg(mark)
                              .arg(seen.value(mark)));
    }
    return faults;
}

QSet<QString> MovementLedger::wholeRows(const QList<Row> &rows)
{
    QSet<QString> marks;
    for (const Row &row : rows) {
        // A filled column F alone makes a row whole; its other cells are not checked here.
        if (row.size() == kColumns && !row[5].isEmpty())
            marks.insert(row[0]);
    }
    return marks;
}
