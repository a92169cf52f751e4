#pragma once

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

namespace spreadsheet {
class Worksheet;
}

// The movements sheet as texts, rows 2 down, columns A to F, and what must hold of it after any
// crash: the journal replays whole actions in order, so a row is the whole movement its date
// names or is not there; the balance after column agrees with the rows above; and every movement
// whose success message was shown is there, once.
class MovementLedger
{
public:
    using Row = QStringList;

    static QList<Row> read(const spreadsheet::Worksheet &movements);
    // What is wrong, one line per fault; empty when all holds.
    static QStringList check(const QList<Row> &rows, const QSet<QString> &shownMarks);
    // The marks of the whole rows (the movements that are there in full).
    static QSet<QString> wholeRows(const QList<Row> &rows);
};
