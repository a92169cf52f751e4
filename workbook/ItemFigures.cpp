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

int digitOf(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= 0x0660 && u <= 0x0669)
        return u - 0x0660;
    if (u >= 0x06F0 && u <= 0x06F9)
        return u - 0x06F0;
    return -1;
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
    QByteArray n;
    qsizetype i = 0;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-'))
        n.append(char(text[i++].unicode()));
    bool digits = false, point = false;
    for (; i < text.size(); ++i) {
        const int d = digitOf(text[i]);
        if (d >= 0) {
            n.append(char('0' + d));
            digits = true;
        } else if (text[i] == u'.' && !point) {
            n.append('.');
            point = true;
        } else {
            break;
        }
    }
    if (!digits)
        return 0;
    // The exponent counts only when digits follow it.
    if (i + 1 < text.size() && (text[i] == u'e' || text[i] == u'E')) {
        qsizetype j = i + 1;
        QByteArray e("e");
        if (j < text.size() && (text[j] == u'+' || text[j] == u'-'))
            e.append(char(text[j++].unicode()));
        if (j < text.size() && digitOf(text[j]) >= 0) {
            for (; j < text.size() && digitOf(text[j]) >= 0; ++j)
                e.append(char('0' + digitOf(text[j])));
            n.append(e);
        }
    }
    const double v = std::strtod(n.constData(), nullptr);
    if (!std::isfinite(v))
        throw RuntimeError(ErrorCode::Overflow);
    return v;
}
