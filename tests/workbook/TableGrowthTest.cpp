// Movements kept in a table or under a filter (workbooks openpyxl made, tests/data/tables): a
// posting written under them joins them, as a row typed under a table does in spreadsheet
// programs; a table with a totals row takes the posting above that row, which moves down. The
// saved file and a restore from the recovery journal hold the grown table.
#include "spreadsheet/book/Workbook.h"
#include "spreadsheet/model/RowMover.h"
#include "spreadsheet/recovery/RecoveryJournal.h"
#include "spreadsheet/xlsx/Package.h"
#include "workbook/StockActions.h"
#include "workbook/StockLayout.h"
#include "workbook/StockTables.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

using spreadsheet::Value;
using spreadsheet::Workbook;
using spreadsheet::Worksheet;

namespace {

struct GrowthCase
{
    const char *name;
    const char *fixture;
    int postings;
    const char *table;      // the table's block afterwards, or "" for none
    const char *filter;     // the worksheet's own filter afterwards, or ""
    int totalsRow;          // where the totals row's label and formulas are afterwards, or 0
    double incomingSum;     // the summary's SUM over the incoming column afterwards
    const char *filterName; // the filter's database name afterwards, or ""
};

void PrintTo(const GrowthCase &c, std::ostream *os)
{
    *os << c.name;
}

QByteArray fixture(const char *name)
{
    QFile f(QStringLiteral(MAKHZAN_TABLES_DATA "/") + QLatin1String(name));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A posting as the main window writes it: the row found, the six cells, the tables joined.
void post(Worksheet &moves, int n)
{
    using namespace StockLayout;
    const spreadsheet::UserAction posting(moves.Parent(), StockActions::Posting);
    const int row = StockTables::openRow(moves, StockTables::nextFreeMovementRow(moves), kMoveDate,
                                         kMoveBalance);
    moves.Cells(row, kMoveDate).setValue(QStringLiteral("2026-02-0%1").arg(n));
    moves.Cells(row, kMoveCode).setValue(QStringLiteral("35"));
    moves.Cells(row, kMoveName).setValue(QStringLiteral("سكر"));
    moves.Cells(row, kMoveIncoming).setValue(QString::number(10 * n));
    moves.Cells(row, kMoveOutgoing).setValue(QString());
    moves.Cells(row, kMoveBalance).setValue(QString::number(75 + 10 * n));
    StockTables::joinTables(moves, row, kMoveDate, kMoveBalance);
}

QString tableBlock(const Workbook &book)
{
    if (book.tables().empty())
        return {};
    const spreadsheet::Table &t = book.tables().front();
    return spreadsheet::cellAddress({t.row1, t.column1}) + u':' +
           spreadsheet::cellAddress({t.row2, t.column2});
}

QString filterBlock(const Workbook &book)
{
    const auto filter = spreadsheet::RowMover::sheetFilter(book.package()->sheets()[1].tail);
    return filter ? spreadsheet::cellAddress(filter->first) + u':' +
                        spreadsheet::cellAddress(filter->last)
                  : QString();
}

QString filterName(const Workbook &book)
{
    for (const spreadsheet::DefinedName &n : book.definedNames()) {
        if (n.localSheet == 1 && n.name == u"_xlnm._FilterDatabase")
            return n.formula;
    }
    return {};
}

class TableGrowth : public testing::TestWithParam<GrowthCase>
{
protected:
    void expectGrown(const Workbook &book)
    {
        const GrowthCase &c = GetParam();
        EXPECT_EQ(tableBlock(book), QString::fromUtf8(c.table));
        EXPECT_EQ(filterBlock(book), QString::fromUtf8(c.filter));
        EXPECT_EQ(filterName(book), QString::fromUtf8(c.filterName));
        const Worksheet &moves = *book.Worksheets(2);
        if (c.totalsRow > 0) {
            EXPECT_EQ(moves.value(c.totalsRow, 1), Value::text(QStringLiteral("الإجمالي")));
            EXPECT_EQ(moves.formulaText(c.totalsRow, 4),
                      QStringLiteral("=SUBTOTAL(109,Moves[وارد])"));
            EXPECT_EQ(moves.value(c.totalsRow, 4), Value::number(c.incomingSum));
            // the posting above it holds no totals
            EXPECT_EQ(moves.formulaText(c.totalsRow - 1, 4), QString());
        }
        EXPECT_EQ(book.Worksheets(3)->value(1, 2), Value::number(c.incomingSum));
    }
};

TEST_P(TableGrowth, PostingsUnderTheMovementsJoinThem)
{
    const GrowthCase &c = GetParam();
    auto opened = Workbook::fromPackage(fixture(c.fixture));
    ASSERT_TRUE(opened.ok()) << opened.error().detail.toStdString();
    Workbook &book = *opened.value();
    for (int n = 1; n <= c.postings; ++n)
        post(*book.Worksheets(2), n);
    expectGrown(book);

    // saved and read again
    const auto package = book.toPackage();
    ASSERT_TRUE(package.ok());
    auto reread = Workbook::fromPackage(package.value());
    ASSERT_TRUE(reread.ok());
    expectGrown(*reread.value());
}

// The same postings made with the recovery journal, the process then gone: the start after it
// restores the grown table, as the program showed it.
TEST_P(TableGrowth, RestoredPostingsBringTheirGrowth)
{
    const GrowthCase &c = GetParam();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("zovil.dat"));
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(fixture(c.fixture));
    }
    const QString password = QStringLiteral("journal");
    {
        auto book = Workbook::open(path, QString());
        ASSERT_TRUE(book.ok());
        auto journal = spreadsheet::recovery::RecoveryJournal::attach(*book.value(), password);
        ASSERT_TRUE(journal.ok());
        for (int n = 1; n <= c.postings; ++n)
            post(*book.value()->Worksheets(2), n);
        ASSERT_TRUE(book.value()->commitJournal().ok());
    }
    auto book = Workbook::open(path, QString());
    ASSERT_TRUE(book.ok());
    auto journal = spreadsheet::recovery::RecoveryJournal::attach(*book.value(), password);
    ASSERT_TRUE(journal.ok());
    ASSERT_EQ(journal.value()->pendingChanges(), c.postings);
    ASSERT_TRUE(journal.value()->restore().ok());
    expectGrown(*book.value());
}

INSTANTIATE_TEST_SUITE_P(
    Movements, TableGrowth,
    testing::Values(
        GrowthCase{"Table", "movements-table.xlsx", 2, "A1:F8", "", 0, 205, ""},
        GrowthCase{"TableOnePosting", "movements-table.xlsx", 1, "A1:F7", "", 0, 185, ""},
        GrowthCase{"TableWithTotals", "movements-table-totals.xlsx", 2, "A1:F9", "", 9, 205, ""},
        GrowthCase{"TableWithTotalsOnePosting", "movements-table-totals.xlsx", 1, "A1:F8", "", 8,
                   185, ""},
        GrowthCase{"Filter", "movements-filter.xlsx", 2, "", "A1:F8", 0, 205,
                   "'الحركة'!$A$1:$F$8"}),
    [](const testing::TestParamInfo<GrowthCase> &tested) {
        return std::string(tested.param.name);
    });

struct MoveCase
{
    const char *name;
    int first;
    int delta;
    int row1, row2; // the table's rows afterwards (A1:F7 with its totals row before)
};

void PrintTo(const MoveCase &c, std::ostream *os)
{
    *os << c.name;
}

class TableRowMoves : public testing::TestWithParam<MoveCase>
{
};

// Rows inserted or removed across the table move it as spreadsheet programs do: rows inside it
// grow or shrink it, rows above move it, and the saved part says so.
TEST_P(TableRowMoves, FollowTheRows)
{
    const MoveCase &c = GetParam();
    auto opened = Workbook::fromPackage(fixture("movements-table-totals.xlsx"));
    ASSERT_TRUE(opened.ok());
    Workbook &book = *opened.value();
    Worksheet &moves = *book.Worksheets(2);
    ASSERT_TRUE(c.delta > 0 ? moves.insertRows(c.first, c.delta).ok()
                            : moves.removeRows(c.first, -c.delta).ok());
    EXPECT_EQ(book.tables().front().row1, c.row1);
    EXPECT_EQ(book.tables().front().row2, c.row2);
    auto reread = Workbook::fromPackage(book.toPackage().value());
    ASSERT_TRUE(reread.ok());
    EXPECT_EQ(reread.value()->tables().front().row1, c.row1);
    EXPECT_EQ(reread.value()->tables().front().row2, c.row2);
}

INSTANTIATE_TEST_SUITE_P(Moves, TableRowMoves,
                         testing::Values(MoveCase{"InsertedInside", 3, 2, 1, 9},
                                         MoveCase{"InsertedAtTheTotals", 7, 1, 1, 8},
                                         MoveCase{"InsertedBelow", 8, 3, 1, 7},
                                         MoveCase{"InsertedAbove", 1, 2, 3, 9},
                                         MoveCase{"RemovedInside", 3, -2, 1, 5},
                                         MoveCase{"RemovedEveryDataRow", 2, -5, 1, 2}),
                         [](const testing::TestParamInfo<MoveCase> &tested) {
                             return std::string(tested.param.name);
                         });

} // namespace
