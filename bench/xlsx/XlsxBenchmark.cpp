// The package reader and writer on the workbook a busy shop builds up: an items sheet of 400
// items and a movements sheet of 20,000 or 1,000,000 rows.
#include "spreadsheet/book/Workbook.h"
#include "spreadsheet/book/WorksheetFunction.h"
#include "spreadsheet/model/Worksheet.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <map>
#include <memory>
#include <sys/resource.h>

using namespace spreadsheet;

namespace {

constexpr int kItems = 400;

struct Sample
{
    std::unique_ptr<Workbook> book;
    QByteArray zip;
};

std::unique_ptr<Workbook> buildBook(int movements)
{
    auto book = std::make_unique<Workbook>();
    Worksheet *items = book->addWorksheet(QStringLiteral("الأصناف"));
    Worksheet *moves = book->addWorksheet(QStringLiteral("الحركات"));
    items->setRightToLeft(true);
    moves->setRightToLeft(true);
    items->loadCell(1, 1, Value::text(QStringLiteral("مخزن الأدوات")), 0);
    for (int i = 0; i < kItems; ++i) {
        items->loadCell(i + 2, 2, Value::number(101 + i), 0);
        items->loadCell(i + 2, 3, Value::text(QStringLiteral("صنف رقم %1").arg(101 + i)), 0);
    }
    std::vector<double> balance(kItems, 0);
    for (int r = 2; r < movements + 2; ++r) {
        const int item = (r * 7919) % kItems;
        const int day = r / 1000;
        const double in = (r % 3 == 0) ? 0 : (r % 50) + 1;
        const double out = (r % 3 == 0) ? (r % 20) + 1 : 0;
        balance[item] += in - out;
        moves->loadCell(r, 1,
                        Value::text(QStringLiteral("%1/%2/%3")
                                        .arg(2020 + day / 360)
                                        .arg(day / 30 % 12 + 1)
                                        .arg(day % 30 + 1)),
                        0);
        moves->loadCell(r, 2, Value::number(101 + item), 0);
        moves->loadCell(r, 3, Value::text(QStringLiteral("صنف رقم %1").arg(101 + item)), 0);
        moves->loadCell(r, 4, Value::number(in), 0);
        moves->loadCell(r, 5, Value::number(out), 0);
        moves->loadCell(r, 6, Value::number(balance[item]), 0);
    }
    return book;
}

Sample &sample(int movements)
{
    static std::map<int, Sample> samples;
    Sample &s = samples[movements];
    if (!s.book) {
        s.book = buildBook(movements);
        auto zip = s.book->toPackage();
        if (zip)
            s.zip = zip.value();
    }
    return s;
}

void reportMemory(benchmark::State &state, qsizetype packageBytes)
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["peak_rss_MB"] = double(usage.ru_maxrss) / 1024.0;
    state.counters["package_MB"] = double(packageBytes) / (1024.0 * 1024.0);
}

void Write(benchmark::State &state)
{
    Sample &s = sample(int(state.range(0)));
    qsizetype size = 0;
    for (auto _ : state) {
        auto zip = s.book->toPackage();
        if (!zip) {
            state.SkipWithError("write failed");
            return;
        }
        size = zip.value().size();
        benchmark::DoNotOptimize(zip);
    }
    reportMemory(state, size);
}

// The whole save as the program makes it: the package, encrypted with the password, written
// beside the file, flushed, read back, decrypted and compared, and put in the file's place.
void Save(benchmark::State &state)
{
    static std::map<int, std::unique_ptr<Workbook>> books; // only the book: no package made
    std::unique_ptr<Workbook> &book = books[int(state.range(0))];
    if (!book)
        book = buildBook(int(state.range(0)));
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("zovil.dat"));
    for (auto _ : state) {
        if (Status saved = book->saveAs(path, QStringLiteral("58402638514")); !saved) {
            state.SkipWithError("save failed");
            return;
        }
    }
    reportMemory(state, 0);
}

void Read(benchmark::State &state)
{
    Sample &s = sample(int(state.range(0)));
    for (auto _ : state) {
        auto book = Workbook::fromPackage(s.zip);
        if (!book) {
            state.SkipWithError("read failed");
            return;
        }
        benchmark::DoNotOptimize(book);
        state.PauseTiming();
        book.value().reset(); // freeing the model is not part of reading
        state.ResumeTiming();
    }
    reportMemory(state, s.zip.size());
}

void SumIf(benchmark::State &state)
{
    Sample &s = sample(int(state.range(0)));
    Worksheet *moves = s.book->Worksheets(2);
    const int last = int(state.range(0)) + 1;
    const Range codes = moves->Range(QStringLiteral("b2:b%1").arg(last));
    const Range incoming = moves->Range(QStringLiteral("d2:d%1").arg(last));
    const WorksheetFunction f;
    int item = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(f.SumIf(codes, Value::number(101 + item), incoming));
        item = (item + 1) % kItems;
    }
    reportMemory(state, s.zip.size());
}

BENCHMARK(Write)->Arg(20000)->Unit(benchmark::kMillisecond);
BENCHMARK(Write)->Arg(1000000)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(Save)->Arg(20000)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();
BENCHMARK(Save)
    ->Arg(1000000)
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime();
BENCHMARK(Read)->Arg(20000)->Unit(benchmark::kMillisecond);
BENCHMARK(Read)->Arg(1000000)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(SumIf)->Arg(20000)->Unit(benchmark::kMillisecond);
BENCHMARK(SumIf)->Arg(1000000)->Iterations(5)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
