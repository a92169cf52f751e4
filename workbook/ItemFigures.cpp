/*
 * Works out the three figures of the item being worked on. The balance comes from the code totals,
 * the name from a VLookup over the items table, and the balance after from the leading numbers of
 * typed texts. checked makes every non-finite step throw Overflow.
 */
#include "workbook/ItemFigures.h"

#include "spreadsheet/base/Error.h"
#include "spreadsheet/book/Application.h"
#include "workbook/CodeTotals.h"
#include "workbook/StockLayout.h"
#include "workbook/StockSession.h"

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

QString ItemFigures::currentBalance(const StockSession &session)
{
    using namespace StockLayout;
    const spreadsheet::Value code = session.itemsSheet()->Range(kSelectionCell).Value();
    const CodeTotals::Totals t = session.totals()->totalsFor(code);
    // Any error among the matched quantities makes the balance a type mismatch instead of a
    // number.
    if (t.errors > 0)
        throw RuntimeError(ErrorCode::TypeMismatch);
    const double outgoing = checked(t.outgoing);
    const double incoming = checked(t.incoming);
    // Incoming 10 and outgoing 3 give 7.
    return spreadsheet::formatNumber(checked(incoming - outgoing));
}

QString ItemFigures::itemName(StockSession &session)
{
    using namespace StockLayout;
    spreadsheet::Worksheet *items = session.itemsSheet();
    // VLookup's column 2 is the table's second column, counted from the code column.
    const spreadsheet::Range table(items, {{kFirstRow, kItemCode}, {kLastRow, kItemName}});
    return session.application()
        ->WorksheetFunction()
        .VLookup(items->Range(kSelectionCell), table, 2)
        .toText();
}

QString ItemFigures::balanceAfter(const QString &incoming, const QString &outgoing,
                                  const QString &current)
{
    const double a = leadingNumber(incoming);
    const double b = leadingNumber(outgoing);
    const double c = leadingNumber(current);
    // Current plus incoming first, then minus outgoing, each step checked: "2", "5", "10" give 12
    // - 5 = 7.
    const double sum = checked(c + a);
    return spreadsheet::formatNumber(checked(sum - b));
}

double ItemFigures::leadingNumber(QStringView text)
{
    // The same reader as typed input: what a cell stores as 5 counts 5 here.
    const QByteArray n = spreadsheet::scanNumber(text).normalised;
    // A text without a leading number reads as 0.
    if (n.isEmpty())
        return 0;
    // strtod reads the normalised form that scanNumber gives.
    const double v = std::strtod(n.constData(), nullptr);
    if (!std::isfinite(v))
        throw RuntimeError(ErrorCode::Overflow);
    return v;
}
