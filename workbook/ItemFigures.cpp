#include "workbook/ItemFigures.h"

#include "spreadsheet/Error.h"
#include "workbook/CodeTotals.h"
#include "workbook/Module1.h"
#include "workbook/StockLayout.h"

#include <cmath>
#include <cstdlib>

using spreadsheet::ErrorCode;
using spreadsheet::RuntimeError;

namespace {

// Throws Overflow when an arithmetic step overflowed or was invalid.
double checked(double result)
{
    if (!std::isfinite(result))
        throw RuntimeError(ErrorCode::Overflow);
    return result;
}

} // namespace

QString ItemFigures::currentBalance()
{
    using namespace StockLayout;
    const spreadsheet::Value code = Module1::ItemsSheet->Range(kSelectionCell).Value();
    const CodeTotals::Totals t = Module1::totals()->totalsFor(code);
    if (t.errors > 0)
        throw RuntimeError(ErrorCode::TypeMismatch);
    const double outgoing = checked(t.outgoing);
    const double incoming = checked(t.incoming);
    return spreadsheet::formatNumber(checked(incoming - outgoing));
}

QString ItemFigures::itemName()
{
    using namespace StockLayout;
    spreadsheet::Worksheet *items = Module1::ItemsSheet;
    const spreadsheet::Range table(items, {{kFirstRow, kItemCode}, {kLastRow, kItemName}});
    return Module1::ExcelApp->WorksheetFunction()
        .VLookup(items->Range(kSelectionCell), table, 2)
        .toText();
}

QString ItemFigures::balanceAfter(const QString &incoming, const QString &outgoing,
                                  const QString &current)
{
    const double a = leadingNumber(incoming);
    const double b = leadingNumber(outgoing);
    const double c = leadingNumber(current);
    const double sum = checked(c + a);
    return spreadsheet::formatNumber(checked(sum - b));
}

double ItemFigures::leadingNumber(QStringView text)
{
    // The same reader as typed input: what a cell stores as 5 counts 5 here.
    const QByteArray n = spreadsheet::scanNumber(text).normalised;
    if (n.isEmpty())
        return 0;
    const double v = std::strtod(n.constData(), nullptr);
    if (!std::isfinite(v))
        throw RuntimeError(ErrorCode::Overflow);
    return v;
}
