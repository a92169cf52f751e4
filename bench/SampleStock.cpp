#include "bench/SampleStock.h"

#include "spreadsheet/formula/FormulaPrinter.h"
#include "workbook/StarterWorkbook.h"
#include "workbook/StockLayout.h"

#include <random>
#include <utility>
#include <vector>

using spreadsheet::Value;

std::unique_ptr<spreadsheet::Workbook> SampleStock::create(int items, int movements, unsigned seed)
{
    using namespace StockLayout;
    auto book = StarterWorkbook::create();
    spreadsheet::Worksheet *itemSheet = book->Worksheets(1);
    spreadsheet::Worksheet *moveSheet = book->Worksheets(2);
    std::mt19937 rng(seed);
    auto code = [](int i) {
        const int c = 1001 + i;
        return i % 10 == 9 ? Value::text(QString::number(c) + QStringLiteral("A"))
                           : Value::number(c);
    };
    // A few names with an ampersand, which a file has to escape.
    auto name = [](int i) {
        return Value::text(i % 100 == 49 ? QStringLiteral("صنف رقم %1 & شركاه").arg(i + 1)
                                         : QStringLiteral("صنف رقم %1").arg(i + 1));
    };
    for (int i = 0; i < items; ++i) {
        itemSheet->loadCell(kFirstRow + i, kItemCode, code(i), 0);
        itemSheet->loadCell(kFirstRow + i, kItemName, name(i), 0);
    }
    for (int r = 0; r < movements; ++r) {
        const int row = kFirstRow + r;
        const int i = int(rng() % unsigned(items));
        const bool incoming = rng() % 3 != 0;
        const int day = 1 + r / 100;
        moveSheet->loadCell(row, kMoveDate,
                            Value::text(QStringLiteral("2025-%1-%2")
                                            .arg(1 + (day / 28) % 12, 2, 10, QLatin1Char('0'))
                                            .arg(1 + day % 28, 2, 10, QLatin1Char('0'))),
                            0);
        moveSheet->loadCell(row, kMoveCode, code(i), 0);
        moveSheet->loadCell(row, kMoveName, name(i), 0);
        const double qty = 1 + double(rng() % 50);
        moveSheet->loadCell(row, incoming ? kMoveIncoming : kMoveOutgoing, Value::number(qty), 0);
        moveSheet->loadCell(row, kMoveBalance, Value::number(double(rng() % 500)), 0);
    }
    book->setSaved(true);
    return book;
}

void SampleStock::addItemSums(spreadsheet::Workbook &book, int items)
{
    using namespace StockLayout;
    spreadsheet::Worksheet *itemSheet = book.Worksheets(1);
    const QString moves = spreadsheet::formula::sheetPrefix(book.Worksheets(2)->Name());
    const bool saved = book.Saved();
    for (int i = 0; i < items; ++i) {
        const int row = kFirstRow + i;
        const auto s = itemSheet->setFormula(
            row, 8, QStringLiteral("SUMIF(%1!B:B,B%2,%1!D:D)").arg(moves).arg(row));
        Q_ASSERT(s.ok());
    }
    const auto s = itemSheet->setFormula(kFirstRow + items + 1, 8,
                                         QStringLiteral("SUM(H2:H%1)").arg(kFirstRow + items - 1));
    Q_ASSERT(s.ok());
    book.setSaved(saved);
}

void SampleStock::addBalanceFormulas(spreadsheet::Workbook &book, int movements, bool independent)
{
    using namespace StockLayout;
    spreadsheet::Worksheet *moveSheet = book.Worksheets(2);
    const int first = kFirstRow + 1, last = kFirstRow + movements - 1;
    if (last < first)
        return;
    const QByteArray text = independent ? "D3-E3" : "F2+D3-E3";
    moveSheet->loadFormula(first, kMoveBalance,
                           "<f t=\"shared\" ref=\"F" + QByteArray::number(first) + ":F" +
                               QByteArray::number(last) + "\" si=\"0\">" + text + "</f>");
    for (int row = first + 1; row <= last; ++row)
        moveSheet->loadFormula(row, kMoveBalance, "<f t=\"shared\" si=\"0\"/>");
}

void SampleStock::addTextCodes(spreadsheet::Workbook &book, int every)
{
    using namespace StockLayout;
    spreadsheet::Worksheet *moveSheet = book.Worksheets(2);
    const spreadsheet::ColumnStore *codes = moveSheet->column(kMoveCode);
    if (!codes || every < 1)
        return;
    std::vector<std::pair<int, double>> numbers;
    codes->forEachValue(kFirstRow, kLastRow, [&](int row, const spreadsheet::CellSlot &slot) {
        if (slot.kind == spreadsheet::CellSlot::Number && row % every == 0)
            numbers.emplace_back(row, slot.number);
    });
    for (const auto &[row, number] : numbers)
        moveSheet->loadCell(row, kMoveCode, Value::text(QString::number(number)),
                            moveSheet->style(row, kMoveCode));
}
