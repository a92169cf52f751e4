// The spreadsheet window on a sheet of a million rows, every row with its height as LibreOffice
// writes it, every thousandth hidden: reading the row looks, opening the window and scrolling to
// the last row. Aim: well under 10 s for the three together.
#include "MillionRowLooks.h"
#include "spreadsheet/book/Application.h"
#include "spreadsheet/book/Workbook.h"
#include "spreadsheet/book/Workbooks.h"
#include "spreadsheet/format/SheetLook.h"
#include "spreadsheet/model/Worksheet.h"
#include "spreadsheet/ui/SheetView.h"
#include "spreadsheet/ui/SpreadsheetWindow.h"

#include <QApplication>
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

} // namespace

BENCHMARK(ReadOpenScroll)->Iterations(3)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qapp(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
