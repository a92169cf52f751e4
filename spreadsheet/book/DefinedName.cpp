/*
 * Recognises a formula that is one sheet-qualified cell or range reference and gives back the
 * sheet's name, and builds such a reference with the name always quoted. The sheet part is either
 * quoted, with doubled inner quotes, or bare up to the first '!'. Whatever follows must be one
 * reference end, or two joined by a colon. Each end is checked for ASCII column letters that
 * columnFromLetters accepts and a row from 1 to kMaxRows.
 */
#include "spreadsheet/book/DefinedName.h"

#include "spreadsheet/model/CellAddress.h"

namespace spreadsheet {

namespace {

// "$B", "B", "$2", "2", "$B$2", "B2" as one end of a reference.
bool isReferenceEnd(QStringView end)
{
    qsizetype i = 0;
    auto skipDollar = [&] {
        if (i < end.size() && end[i] == u'$')
            ++i;
    };
    skipDollar();
    const qsizetype lettersFrom = i;
    while (i < end.size() && end[i].isLetter() && end[i].unicode() < 128)
        ++i;
    const bool letters = i > lettersFrom;
    // Letters that columnFromLetters refuses fail the end here.
    if (letters && !columnFromLetters(end.mid(lettersFrom, i - lettersFrom)))
        return false;
    if (letters)
        skipDollar();
    const qsizetype digitsFrom = i;
    while (i < end.size() && end[i] >= u'0' && end[i] <= u'9')
        ++i;
    const bool digits = i > digitsFrom;
    if (digits) {
        const int row = end.mid(digitsFrom, i - digitsFrom).toInt();
        if (row < 1 || row > kMaxRows)
            return false;
    }
    // Leftover characters or an empty end fail: "B2x" stops at x, and "$" has neither letters nor
    // digits.
    return i == end.size() && (letters || digits);
}

bool isCellsReference(QStringView cells)
{
    const qsizetype colon = cells.indexOf(u':');
    // A single cell must also be accepted by parseCellAddress, while a range such as "B:B" or
    // "2:5" needs only its two ends.
    if (colon < 0)
        return isReferenceEnd(cells) && parseCellAddress(cells).has_value();
    return isReferenceEnd(cells.left(colon)) && isReferenceEnd(cells.mid(colon + 1));
}

} // namespace

std::optional<QString> referencedSheetName(QStringView formula)
{
    formula = formula.trimmed();
    if (formula.startsWith(u'='))
        formula = formula.mid(1);
    QString sheet;
    qsizetype i = 0;
    if (formula.startsWith(u'\'')) {
        // Quoted; a quote inside is doubled.
        for (i = 1;; ++i) {
            if (i >= formula.size())
                return std::nullopt;
            if (formula[i] == u'\'') {
                if (i + 1 < formula.size() && formula[i + 1] == u'\'') {
                    sheet.append(u'\'');
                    ++i;
                    continue;
                }
                ++i;
                break;
            }
            sheet.append(formula[i]);
        }
    } else {
        const qsizetype bang = formula.indexOf(u'!');
        if (bang < 0)
            return std::nullopt;
        sheet = formula.left(bang).toString();
        // Leaves i on the bang, just as the quoted branch leaves it after the closing quote, so
        // one check below serves both.
        i = bang;
    }
    // An empty name is refused: "!A1" and "''!A1" both give nothing.
    if (i >= formula.size() || formula[i] != u'!' || sheet.isEmpty())
        return std::nullopt;
    // A book in brackets is another file; these characters are not allowed in a sheet's name.
    for (QChar c : sheet) {
        if (QStringView(u"[]*?/\\:").contains(c))
            return std::nullopt;
    }
    if (!isCellsReference(formula.mid(i + 1)))
        return std::nullopt;
    return sheet;
}

QString sheetReference(const QString &sheetName, const QString &cells)
{
    QString quoted = sheetName;
    quoted.replace(u'\'', QStringLiteral("''"));
    // The name is quoted even when it needs no quotes: "It's" with "A1" becomes 'It''s'!A1.
    return u'\'' + quoted + QStringLiteral("'!") + cells;
}

} // namespace spreadsheet
