/*
 * Carries out a row insertion or removal on one worksheet and brings the rest of the workbook
 * along. move() first reads every formula of every worksheet while the rows are still where they
 * were, and computes the new text of each formula that refers to the moving rows. Only then does
 * it shift the cells and put those texts back at the cells' new positions. Afterwards it moves the
 * tables on that worksheet. When the workbook has a package, it also moves the worksheet's row
 * formats, merged blocks and filter, and drops the shared-formula masters whose groups were
 * written out cell by cell. layout() and restoreLayout() save and put back the row formats, tail
 * and table rows around an undo.
 */
#include "spreadsheet/model/RowMover.h"

#include "spreadsheet/book/Workbook.h"
#include "spreadsheet/formula/Calculation.h"
#include "spreadsheet/formula/FormulaElement.h"
#include "spreadsheet/formula/FormulaParser.h"
#include "spreadsheet/formula/FormulaPrinter.h"
#include "spreadsheet/formula/RowReferences.h"
#include "spreadsheet/model/CellAddress.h"
#include "spreadsheet/model/Worksheet.h"
#include "spreadsheet/xlsx/Package.h"
#include "spreadsheet/xlsx/XmlText.h"

#include <QRegularExpression>
#include <QSet>
#include <algorithm>

namespace spreadsheet {

namespace {

using formula::FormulaElement;

// Where a row goes; 0 when it is removed.
int movedRow(int row, int first, int delta)
{
    if (row < first)
        return row;
    // Insertion moves every row from `first` on down and removes nothing: with first 5 and delta
    // 3, row 5 becomes 8.
    if (delta > 0)
        return row + delta;
    // Removal: with first 5 and delta -2, rows 5 and 6 give 0, and row 7, the first kept one (7 >=
    // 5 + 2), becomes 5.
    return row >= first - delta ? row + delta : 0;
}

// Wraps a formula text, escaped for XML, in a bare <f> element with no attributes, the same form
// Worksheet::setFormula stores, so a cell written with it stands on its own.
QByteArray formulaXml(const QString &text)
{
    QByteArray xml = "<f>";
    xlsx::XmlText::appendEscaped(xml, text.toStdString());
    xml += "</f>";
    return xml;
}

// A formula to put back once the cells have shifted; its cell is given by its position after the
// move, so it can go straight to replaceFormulaXml.
struct Rewrite
{
    int row = 0; // after the move
    int column = 0;
    QByteArray xml;
};

// The formulas of one worksheet as they must read after the move, and the texts they had.
void followFormulas(Workbook &book, int sheetIndex, Worksheet &moving, int first, int delta,
                    std::vector<Rewrite> &rewrites, QSet<int> &explodedGroups,
                    std::vector<RowMover::FormulaBefore> &before)
{
    // Worksheets() counts from 1, while sheetIndex counts from 0.
    Worksheet &sheet = *book.Worksheets(sheetIndex + 1);
    // own: this is the worksheet whose rows move, so its formulas' cells move too and its
    // references without a sheet name point at the moving rows.
    const bool own = &sheet == &moving;
    const formula::Calculation *calc = book.calculation();
    struct Found
    {
        int row, column, group;
        QString text;
        bool changed;
    };
    std::vector<Found> found;
    sheet.forEachFormula([&](int row, int column, const QByteArray &xml) {
        // Cells on other worksheets stay where they are; removed cells of the moving worksheet are
        // skipped, since their formulas go with them.
        const int to = own ? movedRow(row, first, delta) : row;
        if (to == 0)
            return;
        const FormulaElement e = FormulaElement::read(xml);
        // Only normal and shared formulas are followed; any other type is left as it stands.
        if (e.type != FormulaElement::Type::Normal && e.type != FormulaElement::Type::Shared)
            return;
        // For a shared formula, the text of this particular cell is asked of the calculation when
        // the workbook has one; a normal formula's text is read from its element.
        const QString text = e.type == FormulaElement::Type::Normal || !calc
                                 ? e.text
                                 : calc->formulaText(sheet, row, column);
        auto parsed = formula::parseFormula(text);
        // A text that does not parse is left untouched.
        if (!parsed.ok())
            return;
        formula::Formula f = std::move(parsed).value();
        // A reference without a sheet name (negative index) is on the moving sheet only when this
        // worksheet is it; a named one is compared case-insensitively with the moving worksheet's
        // name.
        const auto onSheet = [&](int sheetText) {
            return sheetText < 0
                       ? own
                       : f.text(sheetText).compare(moving.Name(), Qt::CaseInsensitive) == 0;
        };
        // followRows is given f to rewrite and reports whether it changed it.
        const bool changed = formula::followRows(f, onSheet, first, delta);
        const int group = e.type == FormulaElement::Type::Shared ? e.group : -1;
        if (changed) {
            // Records the text as it was, under the 1-based worksheet position and the cell's
            // position before the move.
            before.push_back({sheetIndex + 1, row, column, text});
            // One changed member is enough to mark its whole group for writing out.
            if (group >= 0)
                explodedGroups.insert(group);
        }
        // Unchanged members of shared groups are kept too: whether they must be written out is
        // known only once every member of the group has been seen.
        if (changed || group >= 0)
            found.push_back({to, column, group, formula::formulaText(f), changed});
    });
    // On the moving worksheet every shared formula is written out: its members' distances from
    // the anchor no longer hold where rows went between them.
    for (Found &c : found) {
        // Written out: every changed formula, every collected formula of the moving worksheet, and
        // every member of a group with a changed member. Example: a group of three on another
        // sheet where only one cell's reference moves gives three rewrites.
        if (c.changed || own || explodedGroups.contains(c.group))
            rewrites.push_back({c.row, c.column, formulaXml(c.text)});
    }
}

// Each format covers rows f.row to f.last(); the list is rebuilt, with pieces of runs, at the rows
// after the move.
void moveRowFormats(std::vector<xlsx::Package::RowFormat> &formats, int first, int delta)
{
    std::vector<xlsx::Package::RowFormat> kept;
    kept.reserve(formats.size());
    // A run is cut where rows start to move and where removed rows end: each piece moves whole.
    const int cuts[] = {first, delta < 0 ? first - delta : first};
    for (const auto &f : formats) {
        int from = f.row;
        while (from <= f.last()) {
            int to = f.last();
            for (const int cut : cuts) {
                if (cut > from && cut <= to)
                    to = cut - 1;
            }
            const int movedFrom = movedRow(from, first, delta);
            // A piece whose start was removed or pushed beyond the last row is dropped; one that
            // reaches past the last row is clipped to kMaxRows.
            if (movedFrom > 0 && movedFrom <= kMaxRows) {
                // Within a piece every row moves by the same amount, so moving its two ends is
                // enough.
                const int movedTo = std::min(movedRow(to, first, delta), kMaxRows);
                kept.push_back({movedFrom, f.attributes, movedTo - movedFrom + 1});
            }
            from = to + 1;
        }
    }
    formats = std::move(kept);
}

// The rows of a table after the move. A table whose rows all went keeps its header and totals
// rows where the rows closed: the part stays valid, and an undo brings its rows back.
void moveTable(Table &t, int first, int delta)
{
    int top = t.row1, bottom = t.row2;
    // followRowBlock moves both ends of the block and returns false when none of its rows are
    // left.
    if (!formula::followRowBlock(top, bottom, first, delta)) {
        top = first;
        bottom = first - 1;
    }
    t.row1 = top;
    // The table is kept at least as tall as its header and totals rows, and never past the last
    // row. Example: a table with one header row and no totals row, whose rows all went, gets row1
    // = row2 = first.
    t.row2 = std::min(kMaxRows, std::max(bottom, top + t.headerRows + t.totalsRows - 1));
}

// Moves the ref of the worksheet's autoFilter; the tail goes back unchanged when there is no
// filter or its block did not move.
QByteArray moveSheetFilter(const QByteArray &tail, int first, int delta)
{
    const auto filter = RowMover::sheetFilter(tail);
    if (!filter)
        return tail;
    int top = filter->first.row, bottom = filter->last.row;
    if (!formula::followRowBlock(top, bottom, first, delta)) {
        // A filter whose rows were all removed shrinks to the single row at first rather than
        // being deleted.
        top = first;
        bottom = first;
    }
    RangeRef moved = *filter;
    moved.first.row = top;
    moved.last.row = std::max(top, bottom);
    return moved == *filter ? tail : RowMover::withSheetFilter(tail, moved);
}

// Finds the first autoFilter element, with or without a namespace prefix, and captures its ref
// attribute; it is built once and shared by sheetFilter and withSheetFilter.
const QRegularExpression &autoFilterPattern()
{
    static const QRegularExpression pattern(
        QStringLiteral(R"re(<(?:[\w.-]+:)?autoFilter\b[^>]*?\bref="([^"]*)")re"));
    return pattern;
}

} // namespace

std::optional<RangeRef> RowMover::sheetFilter(const QByteArray &tail)
{
    // A cheap byte test keeps the regular expression off tails without a filter.
    if (!tail.contains("autoFilter"))
        return std::nullopt;
    const QRegularExpressionMatch m = autoFilterPattern().match(QString::fromUtf8(tail));
    if (!m.hasMatch())
        return std::nullopt;
    // A ref that parseRangeAddress does not accept gives no filter.
    return parseRangeAddress(m.captured(1));
}

QByteArray RowMover::withSheetFilter(const QByteArray &tail, const RangeRef &block)
{
    QString text = QString::fromUtf8(tail);
    const QRegularExpressionMatch m = autoFilterPattern().match(text);
    if (!m.hasMatch())
        return tail;
    // Only the captured ref value is replaced, so the element's other attributes and the rest of
    // the tail stay as they were; the block is always written as two cell addresses, even for a
    // single cell.
    text.replace(m.capturedStart(1), m.capturedLength(1),
                 cellAddress(block.first) + u':' + cellAddress(block.last));
    return text.toUtf8();
}

std::vector<RowMover::FormulaBefore> RowMover::move(Workbook &book, Worksheet &sheet, int first,
                                                    int delta)
{
    std::vector<FormulaBefore> before;
    // position is 1-based, like the Worksheets() index; tables store a 0-based sheet, hence
    // position - 1 below.
    const int position = book.positionOf(&sheet);
    std::vector<std::vector<Rewrite>> rewrites(size_t(book.worksheetCount()));
    std::vector<QSet<int>> exploded(size_t(book.worksheetCount()));
    // Every formula is read and rewritten before any cell moves: followFormulas needs each cell's
    // row before the move to ask the calculation for its text, and it keys the rewrites by the
    // rows after the move.
    for (int s = 0; s < book.worksheetCount(); ++s)
        followFormulas(book, s, sheet, first, delta, rewrites[size_t(s)], exploded[size_t(s)],
                       before);

    // shiftRows moves both the cell slots and the formula XML; the rewrites put in afterwards
    // replace the shifted XML at each cell's new row.
    sheet.shiftRows(first, delta);
    for (int s = 0; s < book.worksheetCount(); ++s) {
        Worksheet *ws = book.Worksheets(s + 1);
        for (Rewrite &r : rewrites[size_t(s)])
            ws->replaceFormulaXml(r.row, r.column, std::move(r.xml));
    }

    for (Table &t : book.movingTables()) {
        if (t.sheet == position - 1)
            moveTable(t, first, delta);
    }
    if (xlsx::Package *package = book.package()) {
        auto &records = package->sheets(); // by worksheet position
        // Only worksheet positions that have a record in the package are touched.
        for (int s = 0; s < book.worksheetCount() && s < int(records.size()); ++s) {
            xlsx::Package::Sheet &record = records[size_t(s)];
            if (s + 1 == position) {
                // its shared formulas are all written out now
                record.sharedMasters.clear();
                moveRowFormats(record.rowFormats, first, delta);
                // Merged blocks are moved first, and the filter is then moved within the resulting
                // tail.
                record.tail = moveSheetFilter(moveMerges(record.tail, first, delta), first, delta);
                // The worksheet's look is read again from the changed record.
                sheet.setLook(SheetLook::read(record));
                book.followFilterName(sheet);
                continue;
            }
            // On other worksheets only the groups that were written out lose their masters; their
            // remaining shared groups keep them.
            for (const int group : std::as_const(exploded[size_t(s)]))
                record.sharedMasters.remove(group);
        }
    }
    // The texts of the rewritten formulas as they were before the move.
    return before;
}

namespace {

// The package's record for the worksheet, found by its 1-based position, or null when there is no
// package or no record at that position.
xlsx::Package::Sheet *recordOf(const Workbook &book, const Worksheet &sheet)
{
    xlsx::Package *package = book.package();
    const int position = book.positionOf(&sheet);
    if (!package || position < 1 || position > int(package->sheets().size()))
        return nullptr;
    return &package->sheets()[size_t(position - 1)];
}

} // namespace

RowMover::Layout RowMover::layout(const Workbook &book, const Worksheet &sheet)
{
    const xlsx::Package::Sheet *record = recordOf(book, sheet);
    // Without a record the layout stays empty and present stays false, so restoreLayout puts back
    // only the table rows.
    Layout layout = record ? Layout{record->rowFormats, record->tail, true, {}} : Layout{};
    // Rows of every table of the workbook, in book.tables() order; restoreLayout matches them up
    // by index.
    for (const Table &t : book.tables())
        layout.tableRows.emplace_back(t.row1, t.row2);
    return layout;
}

void RowMover::restoreLayout(Workbook &book, Worksheet &sheet, const Layout &layout)
{
    // Through the workbook, change by change: the recovery journal keeps each one.
    for (size_t i = 0; i < layout.tableRows.size() && i < book.tables().size(); ++i)
        book.setTableRows(int(i), layout.tableRows[i].first, layout.tableRows[i].second);
    const xlsx::Package::Sheet *record = recordOf(book, sheet);
    if (!record || !layout.present)
        return;
    // Rows whose format differs between now and then, in both lists (sorted by row).
    std::vector<xlsx::Package::RowFormat> changes;
    const auto &now = record->rowFormats;
    const auto &then = layout.rowFormats;
    size_t i = 0, j = 0;
    while (i < now.size() || j < then.size()) {
        // A row only in the current list is cleared with empty attributes, a row only in the saved
        // list is set again, and a row in both is set only when its attributes differ. Example:
        // now holds rows 3 and 7, then holds 3 (same attributes) and 5: row 5 is set and row 7
        // cleared.
        if (j == then.size() || (i < now.size() && now[i].row < then[j].row)) {
            changes.push_back({now[i++].row, QByteArray()});
        } else if (i == now.size() || then[j].row < now[i].row) {
            changes.push_back(then[j++]);
        } else {
            if (now[i].attributes != then[j].attributes)
                changes.push_back(then[j]);
            ++i;
            ++j;
        }
    }
    for (const xlsx::Package::RowFormat &f : changes)
        book.setRowFormat(sheet, f.row, f.attributes);
    // The tail goes back whole, which also puts back the merged blocks and the filter.
    book.setSheetTail(sheet, layout.tail);
}

QByteArray RowMover::moveMerges(const QByteArray &tail, int first, int delta)
{
    // Tails without merged cells are handed back without parsing.
    if (!tail.contains("mergeCell"))
        return tail;
    // Matches one self-closing mergeCell element, with or without a prefix, and captures its ref.
    static const QRegularExpression mergeCell(
        QStringLiteral(R"re(<(?:[\w.-]+:)?mergeCell\b[^>]*?\bref="([^"]*)"[^>]*?/>)re"));
    const QString text = QString::fromUtf8(tail);
    QString out;
    out.reserve(text.size());
    qsizetype at = 0;
    int kept = 0, dropped = 0;
    // The tail is copied piece by piece: the text between matches as it is, and each match kept,
    // moved or left out.
    for (auto it = mergeCell.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        out += QStringView(text).mid(at, m.capturedStart() - at);
        at = m.capturedEnd();
        auto block = parseRangeAddress(m.captured(1));
        // A ref that does not parse is kept unchanged and still counts as kept.
        if (!block) {
            out += m.captured();
            ++kept;
            continue;
        }
        int top = block->first.row, bottom = block->last.row;
        // a block whose first cell, the one holding its content, is removed goes with it
        const bool anchorRemoved = delta < 0 && top >= first && top < first - delta;
        if (anchorRemoved || !formula::followRowBlock(top, bottom, first, delta) ||
            (top == bottom && block->first.column == block->last.column)) {
            ++dropped;
            continue;
        }
        const RangeRef moved{{top, block->first.column}, {bottom, block->last.column}};
        QString element = m.captured();
        // The ref's offset within the element, so that only the ref value is swapped.
        const qsizetype refAt = m.capturedStart(1) - m.capturedStart();
        element.replace(refAt, m.capturedLength(1),
                        cellAddress(moved.first) + u':' + cellAddress(moved.last));
        out += element;
        ++kept;
    }
    out += QStringView(text).mid(at);
    // When nothing changed, the original bytes go back rather than a re-encoded copy.
    if (dropped == 0 && out == text)
        return tail;
    if (kept == 0) {
        // an empty mergeCells is not allowed: the element goes
        static const QRegularExpression empty(QStringLiteral(
            R"re(<((?:[\w.-]+:)?mergeCells)\b[^>]*>\s*</\1>|<(?:[\w.-]+:)?mergeCells\b[^>]*/>)re"));
        // Removes both a mergeCells element with only whitespace inside and a self-closing one.
        out.remove(empty);
    } else {
        static const QRegularExpression count(
            QStringLiteral(R"re((<(?:[\w.-]+:)?mergeCells\b[^>]*?\bcount=")\d+")re"));
        // The count attribute is set to the number of mergeCell elements left, including those
        // whose refs did not parse.
        out.replace(count, QStringLiteral("\\1%1\"").arg(kept));
    }
    return out.toUtf8();
}

} // namespace spreadsheet
