// Random edit scripts on a movements sheet: appends, edits in the middle, re-coded rows, cleared
// cells, cells loaded behind the totals' back as a file loads them. After each step the running
// totals by code equal a scan of every row in order by the matching rule, bit for bit.
#include "FuzzInput.h"
#include "spreadsheet/book/Application.h"
#include "workbook/CodeTotals.h"
#include "workbook/StockSession.h"

#include <vector>

using spreadsheet::Value;

namespace {

// Codes of every kind the matching rule knows, the same code in several forms.
Value codeOf(uint8_t b)
{
    const int n = b % 40;
    switch (b / 40) {
    case 0:
        return Value::number(n);
    case 1:
        return Value::text(QString::number(n).rightJustified(3, u'0'));
    case 2:
        return Value::text(QString::number(n) + u' ');
    case 3:
        return Value::text(QString(QChar(0x0660 + n % 10)));
    case 4:
        return Value::text((n % 2 ? QStringLiteral("AB-") : QStringLiteral("ab-")) +
                           QString::number(n / 2));
    default:
        return b % 3 == 0   ? Value::boolean(b % 2)
               : b % 3 == 1 ? Value::error(QStringLiteral("#N/A"))
                            : Value();
    }
}

Value quantityOf(uint8_t b)
{
    if (b < 200)
        return Value::number((int(b) - 60) / 10.0);
    if (b < 230)
        return Value::text(QStringLiteral("7 علب"));
    if (b < 250)
        return Value();
    return Value::error(QStringLiteral("#DIV/0!"));
}

void check(const StockSession &session, spreadsheet::Worksheet *m, int rows)
{
    for (int probe = 0; probe < 256; probe += 7) {
        const Value code = codeOf(uint8_t(probe));
        double in = 0, out = 0;
        int errors = 0;
        for (int row = 2; row <= rows; ++row) {
            if (!spreadsheet::criteriaEqual(code, m->value(row, 2)))
                continue;
            for (auto [column, sum] : {std::pair{4, &in}, std::pair{5, &out}}) {
                const Value v = m->value(row, column);
                if (v.isNumber())
                    *sum += v.asNumber();
                errors += v.isError();
            }
        }
        const CodeTotals::Totals t = session.totals()->totalsFor(code);
        FUZZ_CHECK(t.incoming == in && t.outgoing == out);
        FUZZ_CHECK((t.errors > 0) == (errors > 0));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    spreadsheet::Application app;
    auto book = std::make_unique<spreadsheet::Workbook>();
    book->addWorksheet(QStringLiteral("items"));
    book->addWorksheet(QStringLiteral("moves"));
    app.Workbooks().add(std::move(book));
    StockSession session(&app);
    session.bindSheets();
    spreadsheet::Worksheet *m = session.movementsSheet();
    int rows = 1;
    // Each step: what to do, a row and a value.
    for (size_t i = 0; i + 3 <= size && i < 3 * 400; i += 3) {
        const uint8_t what = data[i], where = data[i + 1], value = data[i + 2];
        const int column = 2 + what % 4; // B, C (ignored by the totals), D, E
        const Value v = column == 2 ? codeOf(value) : quantityOf(value);
        if (what < 96) { // a row appended, as a posting writes it
            ++rows;
            m->setValue(rows, 2, codeOf(where));
            m->setValue(rows, 4, quantityOf(value));
            m->setValue(rows, 5, quantityOf(uint8_t(value * 7)));
        } else if (what < 224) { // an edit anywhere, as the spreadsheet window makes it
            const int row = 1 + where % (rows + 2);
            m->setValue(row, column, v);
            rows = std::max(rows, row);
        } else { // a cell loaded without a word, then the totals told to start again
            const int row = 2 + where % (rows + 1);
            m->loadCell(row, column, v, 0);
            rows = std::max(rows, row);
            session.bindSheets();
        }
        check(session, m, rows);
    }
    return 0;
}
