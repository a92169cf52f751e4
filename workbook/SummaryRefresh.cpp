#include "workbook/SummaryRefresh.h"

#include "spreadsheet/Error.h"
#include "workbook/CodeTotals.h"
#include "workbook/Module1.h"
#include "workbook/StockLayout.h"
#include "workbook/StockTables.h"

#include <algorithm>
#include <cmath>

void SummaryRefresh::run()
{
    using namespace StockLayout;
    spreadsheet::Worksheet *items = Module1::ItemsSheet;
    CodeTotals *totals = Module1::totals();
    const int lastRow = std::max(kSummaryFixedLastRow, StockTables::lastItemRow());
    for (int row = kFirstRow; row <= lastRow; ++row) {
        const CodeTotals::Totals t = totals->totalsFor(items->value(row, kItemCode));
        if (t.errors > 0)
            throw spreadsheet::RuntimeError(spreadsheet::ErrorCode::TypeMismatch);
        const double balance = t.incoming - t.outgoing;
        if (!std::isfinite(t.incoming) || !std::isfinite(t.outgoing) || !std::isfinite(balance))
            throw spreadsheet::RuntimeError(spreadsheet::ErrorCode::Overflow);
        items->Cells(row, kItemBalance).setValue(balance);
        items->Cells(row, kItemIncoming).setValue(t.incoming);
        items->Cells(row, kItemOutgoing).setValue(t.outgoing);
    }
    Module1::ExcelApp->setVisible(true);
}
