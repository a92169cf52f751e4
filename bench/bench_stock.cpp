// The program's own work on a big stock workbook: one selection (current balance and name), one
// posting, and the summary refresh for 400 to 100,000 items.
#include "bench/SampleStock.h"
#include "spreadsheet/book/Application.h"
#include "spreadsheet/formula/Calculation.h"
#include "spreadsheet/recovery/RecoveryJournal.h"
#include "spreadsheet/ui/SpreadsheetWindow.h"
#include "workbook/CodeTotals.h"
#include "workbook/ItemFigures.h"
#include "workbook/StockReports.h"
#include "workbook/StockSession.h"
#include "workbook/StockTables.h"
#include "workbook/SummaryRefresh.h"

#include <QApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

struct Bound
{
    explicit Bound(int movements, bool itemSums = false, int items = 400, int textCodesEvery = 0)
    {
        auto book = SampleStock::create(items, movements);
        if (itemSums)
            SampleStock::addItemSums(*book, items);
        if (textCodesEvery > 0)
            SampleStock::addTextCodes(*book, textCodesEvery);
        app.Workbooks().add(std::move(book));
        session.bindSheets();
        // The first figure builds the running totals once; that is part of opening, not typing.
        session.itemsSheet()->Range(u"k2").setValue(QStringLiteral("1001"));
        (void)ItemFigures::currentBalance(session);
    }
    spreadsheet::Application app;
    StockSession session{&app};
};

void selection(benchmark::State &state)
{
    Bound bound(int(state.range(0)));
    int i = 0;
    for (auto _ : state) {
        bound.session.itemsSheet()->Range(u"k2").setValue(QString::number(1001 + (i++ % 40) * 10));
        benchmark::DoNotOptimize(ItemFigures::currentBalance(bound.session));
        benchmark::DoNotOptimize(ItemFigures::itemName(bound.session));
    }
}

// The six cells of one movement of item 1001, below the last one.
void postMovement(StockSession &session)
{
    spreadsheet::Worksheet *m = session.movementsSheet();
    const int row = StockTables::nextFreeMovementRow(*m);
    m->Cells(row, u"a").setValue(QStringLiteral("2026-12-13"));
    m->Cells(row, u"b").setValue(QStringLiteral("1001"));
    m->Cells(row, u"c").setValue(QStringLiteral("صنف رقم 1"));
    m->Cells(row, u"d").setValue(QStringLiteral("5"));
    m->Cells(row, u"e").setValue(QString());
    m->Cells(row, u"f").setValue(QStringLiteral("10"));
}

void posting(benchmark::State &state)
{
    Bound bound(int(state.range(0)));
    for (auto _ : state) {
        postMovement(bound.session);
        bound.session.itemsSheet()->Range(u"k2").setValue(QStringLiteral("1001"));
        benchmark::DoNotOptimize(ItemFigures::currentBalance(bound.session));
    }
}

// One posting as the main window makes it (one user action), and the recalculation it sets off
// in 400 per-item SUMIFs over the whole movement columns.
void postingWithItemSums(benchmark::State &state)
{
    Bound bound(int(state.range(0)), true);
    spreadsheet::Workbook *book = bound.session.itemsSheet()->Parent();
    for (auto _ : state) {
        spreadsheet::UserAction action(book, 1);
        postMovement(bound.session);
    }
}

// What the formulas add to an open: reading the 400 SUMIFs, building their indexes and
// computing them all.
void fullCalculation(benchmark::State &state)
{
    Bound bound(int(state.range(0)), true);
    spreadsheet::Workbook *book = bound.session.itemsSheet()->Parent();
    for (auto _ : state) {
        spreadsheet::formula::Calculation calculation(*book);
        calculation.loadAll();
    }
}

// A movement row removed near the top of the sheet and an empty row put back, as the spreadsheet
// window does them: every row below moves twice, and the 400 SUMIFs are read and computed again
// after each move.
void rowRemoval(benchmark::State &state)
{
    Bound bound(int(state.range(0)), true);
    spreadsheet::Worksheet *moves = bound.session.movementsSheet();
    for (auto _ : state) {
        if (!moves->removeRows(2, 1).ok() || !moves->insertRows(2, 1).ok())
            state.SkipWithError("rows did not move");
    }
}

// The item card of one item over the whole movements table, and the stock report of the 400
// items as of a date, computed from the movement rows as the report windows compute them.
void itemCard(benchmark::State &state)
{
    Bound bound(int(state.range(0)));
    const StockReports reports(*bound.session.itemsSheet(), *bound.session.movementsSheet());
    for (auto _ : state)
        benchmark::DoNotOptimize(reports.itemCard(spreadsheet::Value::number(1001),
                                                  QDate(2026, 1, 1), QDate(2026, 12, 31)));
}

void stockReport(benchmark::State &state)
{
    Bound bound(int(state.range(0)));
    const StockReports reports(*bound.session.itemsSheet(), *bound.session.movementsSheet());
    for (auto _ : state)
        benchmark::DoNotOptimize(reports.stock(QDate(2026, 12, 31)));
}

// Items, movements, and every how many movements a number code is held as a text (0: none):
// a code held both ways is summed in row order over the rows of both kinds.
void summaryRefresh(benchmark::State &state)
{
    Bound bound(int(state.range(1)), false, int(state.range(0)), int(state.range(2)));
    for (auto _ : state)
        SummaryRefresh::run(bound.session);
}

// The refresh as the program makes it: the recovery journal records every cell, and the
// spreadsheet window shows the items sheet and paints what changed.
void summaryRefreshInProgram(benchmark::State &state)
{
    Bound bound(int(state.range(1)), false, int(state.range(0)));
    spreadsheet::Workbook *book = bound.session.itemsSheet()->Parent();
    const QTemporaryDir folder;
    const QString password = QStringLiteral("58402638514");
    if (!book->saveAs(folder.filePath(QStringLiteral("zovil.dat")), password)) {
        state.SkipWithError("not saved");
        return;
    }
    auto journal = spreadsheet::recovery::RecoveryJournal::attach(*book, password);
    if (!journal) {
        state.SkipWithError("no journal");
        return;
    }
    spreadsheet::SpreadsheetWindow window(&bound.app);
    bound.app.setVisible(true);
    QCoreApplication::processEvents();
    for (auto _ : state) {
        SummaryRefresh::run(bound.session);
        QCoreApplication::processEvents();
    }
}

void totalsRebuild(benchmark::State &state)
{
    Bound bound(int(state.range(0)));
    for (auto _ : state) {
        CodeTotals totals(bound.session.movementsSheet());
        benchmark::DoNotOptimize(totals.totalsFor(spreadsheet::Value::number(1001)));
    }
}

} // namespace

BENCHMARK(selection)->Arg(20000)->Arg(1000000)->Unit(benchmark::kMicrosecond);
BENCHMARK(posting)->Arg(20000)->Arg(1000000)->Iterations(20000)->Unit(benchmark::kMicrosecond);
BENCHMARK(postingWithItemSums)
    ->Arg(20000)
    ->Arg(1000000)
    ->Iterations(2000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(fullCalculation)->Arg(20000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(rowRemoval)->Arg(20000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(itemCard)->Arg(20000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(stockReport)->Arg(20000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(summaryRefresh)
    ->ArgNames({"items", "movements", "textEvery"})
    ->Args({400, 20000, 0})
    ->Args({400, 1000000, 0})
    ->Args({400, 300000, 10})
    ->Args({20000, 300000, 0})
    ->Args({20000, 300000, 10})
    ->Args({100000, 300000, 10})
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(summaryRefreshInProgram)
    ->ArgNames({"items", "movements"})
    ->Args({400, 20000})
    ->Args({20000, 300000})
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(totalsRebuild)->Arg(20000)->Arg(1000000)->Unit(benchmark::kMillisecond);
