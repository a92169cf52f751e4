#include "workbook/SummaryRefresh.h"

#include "spreadsheet/base/Error.h"
#include "spreadsheet/book/Application.h"
#include "spreadsheet/book/Workbook.h"
#include "workbook/CodeTotals.h"
#include "workbook/StockActions.h"
#include "workbook/StockLayout.h"
#include "workbook/StockSession.h"
#include "workbook/StockTables.h"

#include <cmath>
#include <vector>

namespace {

void writeRow(spreadsheet::Worksheet *items, CodeTotals *totals, int row)
{
    using namespace StockLayout;
    const CodeTotals::Totals t = totals->totalsFor(items->value(row, kItemCode));
    if (t.errors > 0)
        throw spreadsheet::RuntimeError(spreadsheet::ErrorCode::TypeMismatch);
    const double balance = t.incoming - t.outgoing;
    if (!std::isfinite(t.incoming) || !std::isfinite(t.outgoing) || !std::isfinite(balance))
        throw spreadsheet::RuntimeError(spreadsheet::ErrorCode::Overflow);
    items->Cells(row, kItemBalance).setValue(balance);
    items->Cells(row, kItemIncoming).setValue(t.incoming);
    items->Cells(row, kItemOutgoing).setValue(t.outgoing);
    // A row of an item (not one of the fixed rows left empty) under a table joins it.
    if (!items->value(row, kItemCode).isEmpty())
        StockTables::joinTables(*items, row, kItemIncoming, kItemBalance);
}

} // namespace

void SummaryRefresh::run(StockSession &session)
{
    using namespace StockLayout;
    spreadsheet::Worksheet *items = session.itemsSheet();
    CodeTotals *totals = session.totals();
    // Every figure of one refresh belongs together: a crash halfway brings none of them back.
    const spreadsheet::UserAction refresh(items->Parent(), StockActions::SummaryRefresh);
    for (int row = kFirstRow; row <= kSummaryFixedLastRow; ++row)
        writeRow(items, totals, row);
    // Further down only the rows that hold a code: a stray entry near the bottom of the sheet
    // must not bring a million rows of zeros with it. Rows are listed before any is written: a
    // write may add a column and move the one being read.
    std::vector<int> coded;
    items->forEachValue(kItemCode, kSummaryFixedLastRow + 1, kLastRow,
                        [&](int row, const spreadsheet::Value &) { coded.push_back(row); });
    for (int row : coded)
        writeRow(items, totals, row);
    session.application()->setVisible(true);
}
