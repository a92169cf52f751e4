/*
 * Converts between A1-style addresses and 1-based row and column numbers. Column letters count in
 * base 26 with no zero digit (A=1, Z=26, AA=27). parseCellAddress steps over an optional "$", the
 * letters, another optional "$" and the digits, and parseRangeAddress builds on it.
 */
#include "spreadsheet/model/CellAddress.h"

#include <algorithm>

namespace spreadsheet {

std::optional<int> columnFromLetters(QStringView letters)
{
    // Three letters at most keeps the sum at most 18278 ("ZZZ"), so it cannot overflow; the limit
    // below then rejects "XFE" (16385).
    if (letters.isEmpty() || letters.size() > 3)
        return std::nullopt;
    int column = 0;
    for (QChar c : letters) {
        const char16_t u = c.unicode();
        int v;
        if (u >= u'a' && u <= u'z')
            v = u - u'a' + 1;
        else if (u >= u'A' && u <= u'Z')
            v = u - u'A' + 1;
        else
            return std::nullopt;
        column = column * 26 + v;
    }
    if (column > kMaxColumns)
        return std::nullopt;
    return column;
}

QString columnLetters(int column)
{
    QString out;
    while (column > 0) {
        // Subtracting 1 first accounts for the missing zero digit: 27 gives r=0 ("A") and leaves
        // 1, which gives "A", for "AA". A column of 0 or less gives an empty string.
        const int r = (column - 1) % 26;
        out.prepend(QChar(u'A' + r));
        column = (column - 1) / 26;
    }
    return out;
}

std::optional<CellRef> parseCellAddress(QStringView address)
{
    qsizetype i = 0;
    if (i < address.size() && address[i] == u'$')
        ++i;
    const qsizetype lettersStart = i;
    // Only ASCII letters join the column; any other letter left in place fails the digit check
    // below.
    while (i < address.size() && address[i].isLetter() && address[i].unicode() < 128)
        ++i;
    const auto column = columnFromLetters(address.mid(lettersStart, i - lettersStart));
    if (!column)
        return std::nullopt;
    if (i < address.size() && address[i] == u'$')
        ++i;
    // Seven digits at most keeps the row within int, and an address with no digits is rejected
    // here.
    if (i >= address.size() || address.size() - i > 7)
        return std::nullopt;
    int row = 0;
    for (; i < address.size(); ++i) {
        const char16_t u = address[i].unicode();
        if (u < u'0' || u > u'9')
            return std::nullopt;
        row = row * 10 + (u - u'0');
    }
    // Catches "A0" and rows beyond the sheet, such as 1048577.
    if (row < 1 || row > kMaxRows)
        return std::nullopt;
    return CellRef{row, *column};
}

std::optional<RangeRef> parseRangeAddress(QStringView address)
{
    // Only the first colon splits; a second one lands in the right-hand text and fails its digit
    // check.
    const qsizetype colon = address.indexOf(u':');
    if (colon < 0) {
        const auto cell = parseCellAddress(address);
        if (!cell)
            return std::nullopt;
        return RangeRef{*cell, *cell};
    }
    const auto a = parseCellAddress(address.left(colon));
    const auto b = parseCellAddress(address.mid(colon + 1));
    if (!a || !b)
        return std::nullopt;
    // "C1:A5" becomes A1:C5: each corner takes the smaller or larger of each coordinate on its
    // own.
    return RangeRef{{std::min(a->row, b->row), std::min(a->column, b->column)},
                    {std::max(a->row, b->row), std::max(a->column, b->column)}};
}

QString cellAddress(CellRef ref)
{
    return columnLetters(ref.column) + QString::number(ref.row);
}

} // namespace spreadsheet
