#pragma once

#include <QString>
#include <QStringView>

class StockSession;

// The three figures of the item being worked on. Each reads the workbook or the boxes' texts
// afresh and returns the text to show; a failure throws spreadsheet::RuntimeError.
namespace ItemFigures {
// Incoming minus outgoing over every movement row whose code matches the selection cell.
QString currentBalance(const StockSession &session);
// The name of the first item row whose code matches the selection cell exactly.
QString itemName(StockSession &session);
// (current + incoming) - outgoing over the leading numbers of the three texts.
QString balanceAfter(const QString &incoming, const QString &outgoing, const QString &current);
// The number at the start of a text, read as typed input reads a number (blanks before it,
// Arabic-Indic digits and decimal separator); the rest is ignored and a text without a
// number gives 0.
double leadingNumber(QStringView text);
} // namespace ItemFigures
