// The spreadsheet window on a sheet of a million rows, every row with its height as LibreOffice
// writes it, every thousandth hidden: reading the row looks, opening the window and scrolling to
// the last row. Aim: well under 10 s for the three together.
//
// The window's first paint on a shop's stock workbook (items, movements), with no row looks and
// with every row's look as LibreOffice writes it: from Visible turning true to the grid painted,
// and on to the movements' tab painted. Aim: under half a second at any size.
#include "MillionRowLooks.h"
#include "bench/SampleStock.h"
#include "spreadsheet/book/Application.h"
#include "spreadsheet/book/Workbook.h"
#include "spreadsheet/book/Workbooks.h"
#include "spreadsheet/format/SheetLook.h"
#include "spreadsheet/model/Worksheet.h"
#include "spreadsheet/ui/SheetView.h"
#include "spreadsheet/ui/SpreadsheetWindow.h"

#include <QApplication>
#include <QEvent>
#include <QScrollBar>
#include <benchmark/benchmark.h>
#include <memory>

using namespace spreadsheet;

namespace {

void ReadOpenScroll(benchmark::State &state)
{
    const xlsx::Package::Sheet record = millionRowLooks();
    for (auto _ : state) {
        Application app;
        Workbook *book = app.Workbooks().add(std::make_unique<Workbook>());
        Worksheet *sheet = book->addWorksheet(QStringLiteral("حركات"));
        sheet->setValue(kMaxRows, 1, Value::number(1));
        sheet->setLook(SheetLook::read(record));
        SpreadsheetWindow window(&app);
        app.setVisible(true);
        auto *view = qobject_cast<SheetView *>(window.view(1));
        if (!view) {
            state.SkipWithError("no sheet view");
            return;
        }
        QCoreApplication::processEvents();
        view->scrollToBottom();
        QCoreApplication::processEvents();
        benchmark::DoNotOptimize(view->verticalScrollBar()->value());
    }
}

// Notes the first paint of a widget.
class PaintWatch : public QObject
{
public:
    explicit PaintWatch(QWidget *widget) { widget->installEventFilter(this); }
    bool painted = false;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            painted = true;
        return false;
    }
};

void FirstPaint(benchmark::State &state)
{
    const int items = int(state.range(0)), movements = int(state.range(1));
    Application app;
    Workbook *book = app.Workbooks().add(SampleStock::create(items, movements));
    if (state.range(2)) {
        for (int i = 1; i <= book->worksheetCount(); ++i) {
            Worksheet *sheet = book->Worksheets(i);
            sheet->setLook(SheetLook::read(millionRowLooks(sheet->lastRow())));
        }
    }
    for (auto _ : state) {
        state.PauseTiming();
        auto window = std::make_unique<SpreadsheetWindow>(&app);
        state.ResumeTiming();
        app.setVisible(true);
        QTableView *view = window->view(window->currentSheet());
        if (!view) {
            state.SkipWithError("no sheet view");
            return;
        }
        PaintWatch watch(view->viewport());
        for (int turn = 0; turn < 1000 && !watch.painted; ++turn)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        if (!watch.painted) {
            state.SkipWithError("never painted");
            return;
        }
        if (state.range(3)) {
            // the movements, shown from the first sheet
            window->setCurrentSheet(2);
            PaintWatch moved(window->view(2)->viewport());
            for (int turn = 0; turn < 1000 && !moved.painted; ++turn)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        }
        state.PauseTiming();
        app.setVisible(false);
        window.reset();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}

} // namespace

BENCHMARK(ReadOpenScroll)->Iterations(3)->Unit(benchmark::kMillisecond);
// items, movements, every row's look as LibreOffice writes it, the movements shown after
BENCHMARK(FirstPaint)
    ->Args({20000, 300000, 0, 0})
    ->Args({20000, 300000, 1, 0})
    ->Args({20000, 1000000, 0, 0})
    ->Args({20000, 1000000, 1, 0})
    ->Args({20000, 1000000, 0, 1})
    ->Args({20000, 1000000, 1, 1})
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);
