/*
 * Turns a worksheet model and the record kept from reading it back into worksheet part XML, handed
 * out by next() as the edited head, pieces of rows, then the tail. Rows are grouped into bands of
 * 1 << ColumnStore::kBlockBits rows, and each piece covers a fixed number of whole bands, so it
 * can be written by itself on the job pool. Each piece carries its own Scratch, holding its column
 * letter cache and its place in the record's row format runs, so pieces being written at once
 * share only state they read. Formatted rows without cells are placed between the cell rows in row
 * order.
 */
#include "spreadsheet/xlsx/SheetWriter.h"

#include "spreadsheet/book/Workbook.h"
#include "spreadsheet/model/CellAddress.h"
#include "spreadsheet/model/StringPool.h"
#include "spreadsheet/model/Worksheet.h"
#include "spreadsheet/xlsx/SharedStringTable.h"
#include "spreadsheet/xlsx/XmlOutput.h"
#include "spreadsheet/xlsx/XmlText.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace spreadsheet::xlsx {

namespace {

// The size a piece of rows aims at, 1 MiB.
constexpr qsizetype kPiece = 1 << 20;
// What a band of rows may add past a piece's size, most of the time.
constexpr qsizetype kPieceSlack = 256 << 10;
// What a cell of a ledger-like sheet takes, about: a piece's rows are reckoned by it.
constexpr qsizetype kCellBytes = 24;

// One change to the head: bytes [start, end) become replacement, and start equal to end makes it
// an insertion.
struct Edit
{
    qsizetype start;
    qsizetype end;
    QByteArray replacement;
};

} // namespace

namespace {

// The group a cell of a shared formula names in its element (si), or -1.
int sharedGroupOf(const QByteArray &xml)
{
    // The value starts 5 bytes past the match, after ` si="`; for `<f t="shared" si="3"/>` this
    // gives 3, and a value that is not a number gives -1.
    const qsizetype at = xml.indexOf(" si=\"");
    if (at < 0)
        return -1;
    const qsizetype start = at + 5, end = xml.indexOf('"', start);
    bool ok = false;
    const int group = xml.mid(start, end - start).toInt(&ok);
    return ok ? group : -1;
}

} // namespace

SheetWriter::SheetWriter(const Worksheet &sheet, const Package::Sheet &record,
                         const SharedStringTable &strings)
    : m_sheet(sheet), m_record(record), m_strings(strings), m_prefix(record.prefix)
{
    m_lastRow = sheet.lastRow();
    const int columns = sheet.lastColumn();
    // Pieces of whole bands, about kPiece each at kCellBytes a cell: the same pieces
    // whatever the threads do.
    m_bandsPerPiece = std::clamp(
        int(kPiece / ((kCellBytes * std::max(columns, 1) + 20) << ColumnStore::kBlockBits)), 1, 64);
    m_columns.resize(size_t(columns));
    for (int c = 1; c <= columns; ++c)
        m_columns[size_t(c - 1)] = sheet.column(c);
    // Each group maps to its master's place, with the row above bit 16 and the column in the low
    // 16 bits. A group whose master cell is gone or no longer holds a formula is dead.
    for (auto it = record.sharedMasters.cbegin(); it != record.sharedMasters.cend(); ++it) {
        const int row = int(it.value() >> 16), column = int(it.value() & 0xFFFF);
        const ColumnStore *store = sheet.column(column);
        const CellSlot *slot = store ? store->find(row) : nullptr;
        if (!slot || !slot->hasFormula)
            m_deadGroups.insert(it.key());
    }
}

QByteArray SheetWriter::dimension() const
{
    // Columns are walked left to right, so firstColumn is the first one holding any slot, and
    // firstRow is the lowest first slot over all columns; the range ends at the last row and last
    // column.
    int firstRow = 0, firstColumn = 0;
    for (size_t i = 0; i < m_columns.size(); ++i) {
        if (!m_columns[i])
            continue;
        const int row =
            m_columns[i]->findFirstValue(1, kMaxRows, [](const CellSlot &) { return true; });
        if (row > 0) {
            firstRow = firstRow ? std::min(firstRow, row) : row;
            if (!firstColumn)
                firstColumn = int(i + 1);
        }
    }
    // An empty sheet is given A1.
    if (m_lastRow == 0)
        return "A1";
    if (!firstRow)
        firstRow = firstColumn = 1;
    const QString from = cellAddress({firstRow, firstColumn});
    const QString to = cellAddress({m_lastRow, int(m_columns.size())});
    // A range of one cell is written as that cell alone, such as B2 rather than B2:B2.
    return (from == to ? from : from + u':' + to).toLatin1();
}

QByteArray SheetWriter::head(const Package::Sheet &record, bool rightToLeft,
                             const QByteArray &dimension)
{
    // Edits are gathered first and applied from the highest start down, so each replacement leaves
    // the offsets of the ones still to come valid.
    std::vector<Edit> edits;
    const QByteArray &head = record.head;
    if (record.dimensionStart >= 0 && record.dimensionEnd <= head.size()) {
        // The tag keeps its name as read and gets only the ref attribute; it stays self-closing
        // when the byte before its final '>' is '/'.
        const bool selfClosing = head.at(record.dimensionEnd - 2) == '/';
        edits.push_back({record.dimensionStart, record.dimensionEnd,
                         '<' + record.dimensionName + " ref=\"" + dimension + '"' +
                             (selfClosing ? "/>" : ">")});
    }
    if (rightToLeft != record.rightToLeft) {
        if (record.sheetViewStart >= 0 && record.sheetViewEnd <= head.size()) {
            QByteArray tag = '<' + record.sheetViewName;
            bool set = false;
            // Attributes keep their order and values, except rightToLeft: it is dropped when
            // clearing, forced to 1 when setting, and appended when setting if it was absent.
            for (const auto &[name, value] : record.sheetViewAttributes) {
                if (name == "rightToLeft") {
                    set = true;
                    if (!rightToLeft)
                        continue;
                }
                const QByteArray v = name == "rightToLeft" ? QByteArray("1") : value;
                tag += ' ' + name + "=\"";
                XmlText::appendAttribute(tag, std::string_view(v.constData(), size_t(v.size())));
                tag += '"';
            }
            if (rightToLeft && !set)
                tag += " rightToLeft=\"1\"";
            tag += record.sheetViewSelfClosing ? "/>" : ">";
            edits.push_back({record.sheetViewStart, record.sheetViewEnd, tag});
        } else if (rightToLeft && record.sheetViewsAt >= 0 && record.sheetViewsAt <= head.size()) {
            const QByteArray &p = record.prefix;
            edits.push_back({record.sheetViewsAt, record.sheetViewsAt,
                             '<' + p + "sheetViews><" + p +
                                 "sheetView rightToLeft=\"1\" workbookViewId=\"0\"/></" + p +
                                 "sheetViews>"});
        }
    }
    std::sort(edits.begin(), edits.end(),
              [](const Edit &a, const Edit &b) { return a.start > b.start; });
    QByteArray out = head;
    for (const Edit &e : edits)
        out.replace(e.start, e.end - e.start, e.replacement);
    return out;
}

// Letters are worked out once per column per piece and cached in that piece's Scratch, which grows
// on demand so it can be indexed by column.
const QByteArray &SheetWriter::letters(Scratch &s, int column) const
{
    if (size_t(column) >= s.letters.size())
        s.letters.resize(size_t(column) + 1);
    QByteArray &l = s.letters[size_t(column)];
    if (l.isEmpty())
        l = columnLetters(column).toLatin1();
    return l;
}

bool SheetWriter::next(QByteArray &out)
{
    switch (m_stage) {
    case Stage::Head:
        out.append(head(m_record, m_sheet.rightToLeft(), dimension()));
        out.append('<' + m_prefix + "sheetData>");
        m_stage = Stage::Rows;
        return true;
    case Stage::Rows: {
        const int bands = (m_lastRow >> ColumnStore::kBlockBits) + 1;
        if (bands <= m_bandsPerPiece) { // one piece: no thread for it
            // The single piece holds every band, so sheetData is closed in this same call.
            appendPiece(out, writeRange(0, bands));
            m_band = bands;
        } else {
            // The next pieces are written on the pool, a few ahead of the one handed out.
            while (m_nextBand < bands && m_pieces.size() <= m_pieces.threadLimit()) {
                const int first = m_nextBand, end = std::min(bands, first + m_bandsPerPiece);
                m_pieces.start([this, first, end] { return writeRange(first, end); });
                m_nextBand = end;
            }
            appendPiece(out, m_pieces.take());
            // m_band moves one piece's worth of bands per call, and the call that hands out the
            // last piece also closes sheetData.
            m_band = std::min(bands, m_band + m_bandsPerPiece);
            if (m_band < bands)
                return true;
        }
        out.append("</" + m_prefix + "sheetData>");
        m_stage = Stage::Tail;
        return true;
    }
    case Stage::Tail:
        out.append(m_record.tail);
        m_stage = Stage::Done;
        return true;
    // After the tail, the next call appends nothing and returns false.
    case Stage::Done:
        break;
    }
    return false;
}

void SheetWriter::appendPiece(QByteArray &out, QByteArray piece)
{
    // Swapping gives an empty out the piece's buffer without a copy.
    if (out.isEmpty())
        out.swap(piece); // handed over as it is
    else
        out.append(piece);
}

std::pair<size_t, int> SheetWriter::formatCursorAt(int row) const
{
    const auto &formats = m_record.rowFormats;
    // lower_bound finds the first run whose last row is at or past row. For a row inside that run,
    // the step is the row's offset in it; for a run that starts later, the step is 0. With runs
    // 5–7 and 10, row 6 gives (0, 1) and row 8 gives (1, 0).
    const size_t at = size_t(std::lower_bound(formats.begin(), formats.end(), row,
                                              [](const auto &f, int r) { return f.last() < r; }) -
                             formats.begin());
    return {at, at < formats.size() ? std::max(0, row - formats[at].row) : 0};
}

QByteArray SheetWriter::writeRange(int firstBand, int endBand) const
{
    const int firstRow = firstBand << ColumnStore::kBlockBits;
    // The estimate stops at the last row, and the reserve adds 4096 to it but never goes past
    // kPiece plus kPieceSlack.
    const qsizetype rows = std::min(endBand << ColumnStore::kBlockBits, m_lastRow + 1) - firstRow;
    QByteArray out;
    out.reserve(std::min(
        kPiece + kPieceSlack,
        std::max<qsizetype>(rows, 0) * (kCellBytes * qsizetype(m_columns.size()) + 20) + 4096));
    XmlOutput o(out);
    const auto [cursor, step] = formatCursorAt(firstRow);
    // The row format cursor starts at the range's first row, so a piece needs nothing from the
    // pieces before it.
    Scratch s{{}, {}, {}, cursor, step};
    for (int band = firstBand; band < endBand; ++band)
        writeBand(o, s, band);
    // the formatted empty rows of the range after its last cell; after the last range, all
    writeFormattedRowsBefore(o, s,
                             endBand > (m_lastRow >> ColumnStore::kBlockBits)
                                 ? kMaxRows + 1
                                 : endBand << ColumnStore::kBlockBits);
    return out;
}

int SheetWriter::rowsDone() const
{
    switch (m_stage) {
    case Stage::Head:
        return 0;
    case Stage::Rows:
        return std::min(m_band << ColumnStore::kBlockBits, m_lastRow);
    case Stage::Tail:
    case Stage::Done:
        break;
    }
    return m_lastRow;
}

void SheetWriter::writeFormattedRowsBefore(XmlOutput &o, Scratch &s, int row) const
{
    const auto &formats = m_record.rowFormats;
    // Formatted rows below row that have not been written yet come out as empty rows with their
    // attributes as read, which keeps the rows ascending.
    while (s.formatCursor < formats.size() && formats[s.formatCursor].row + s.formatStep < row) {
        o.put('<');
        o.put(m_prefix);
        o.put("row r=\"");
        o.putInt(formats[s.formatCursor].row + s.formatStep);
        o.put('"');
        o.put(formats[s.formatCursor].attributes);
        o.put("/>");
        nextFormattedRow(s);
    }
}

void SheetWriter::nextFormattedRow(Scratch &s) const
{
    // A run covers count rows; once the step reaches count, the cursor moves to the next run at
    // step 0.
    if (++s.formatStep >= m_record.rowFormats[s.formatCursor].count) {
        ++s.formatCursor;
        s.formatStep = 0;
    }
}

void SheetWriter::writeBand(XmlOutput &o, Scratch &s, int band) const
{
    const int base = band << ColumnStore::kBlockBits;
    s.active.clear();
    // A column is active for the band when it has a slot at the band's first row. Its later rows
    // in the band are then read without a null check, so its store must hold a slot, blank or not,
    // at each of them.
    for (size_t i = 0; i < m_columns.size(); ++i) {
        if (m_columns[i] && m_columns[i]->find(base))
            s.active.push_back(int(i + 1));
    }
    if (s.active.empty())
        return;
    const auto &formats = m_record.rowFormats;
    const int last = std::min(base + ColumnStore::kBlockSize - 1, m_lastRow);
    // Row 0 is never written. A row opens only at its first non-blank cell, so a row of blanks
    // gives no element here; if it is formatted, it comes out later as an empty formatted row.
    for (int row = std::max(base, 1); row <= last; ++row) {
        bool open = false;
        // previous starts at 0, so a first cell in column A also goes without a reference; with
        // cells in A, B and D of row 5, only D gets r="D5".
        int previous = 0;
        for (const int column : s.active) {
            const CellSlot *slot = m_columns[size_t(column - 1)]->find(row);
            if (slot->isBlank())
                continue;
            if (!open) {
                // Formatted empty rows below this one are written first, and if the current run
                // has reached this row, its attributes go on this row's tag.
                writeFormattedRowsBefore(o, s, row);
                o.put('<');
                o.put(m_prefix);
                o.put("row r=\"");
                o.putInt(row);
                o.put('"');
                if (s.formatCursor < formats.size() &&
                    formats[s.formatCursor].row + s.formatStep == row) {
                    o.put(formats[s.formatCursor].attributes);
                    nextFormattedRow(s);
                }
                o.put('>');
                open = true;
            }
            // A cell right after its neighbour goes without its reference, a third of the part;
            // formula cells keep theirs, since readers place shared formulas by it.
            writeCell(o, s, row, column, *slot, column != previous + 1 || slot->hasFormula);
            previous = column;
        }
        if (open) {
            o.put("</");
            o.put(m_prefix);
            o.put("row>");
        }
    }
}

// open holds the type attribute and the '>' that ends the start tag; the formula, if any, comes
// before the value.
void SheetWriter::writeValue(XmlOutput &o, const Scratch &s, const char *open,
                             const QByteArray &escaped) const
{
    o.put(open);
    o.put(s.formula);
    o.put('<');
    o.put(m_prefix);
    o.put("v>");
    o.put(escaped);
    o.put("</");
    o.put(m_prefix);
    o.put("v>");
}

void SheetWriter::writeCell(XmlOutput &o, Scratch &s, int row, int column, const CellSlot &slot,
                            bool explicitRef) const
{
    const QByteArray &p = m_prefix;
    o.put('<');
    o.put(p);
    o.put('c');
    if (explicitRef) {
        o.put(" r=\"");
        o.put(letters(s, column));
        o.putInt(row);
        o.put('"');
    }
    if (slot.style) {
        o.put(" s=\"");
        o.putInt(slot.style);
        o.put('"');
    }
    s.formula.clear();
    if (slot.hasFormula) {
        s.formula = m_sheet.formulaXml(row, column);
        // a member still pointing at an anchor that lost its formula cannot be written as one
        if (!m_deadGroups.isEmpty() && !s.formula.endsWith("</f>") &&
            m_deadGroups.contains(sharedGroupOf(s.formula)))
            s.formula.clear();
        // The prefix goes after '<' and after '</', so with prefix x: the element becomes <x:f
        // ...>...</x:f>.
        if (!p.isEmpty() && s.formula.startsWith("<f")) {
            s.formula.insert(1, p);
            if (s.formula.endsWith("</f>"))
                s.formula.insert(s.formula.size() - 2, p);
        }
    }
    const StringPool &strings = m_sheet.Parent()->strings();
    switch (slot.kind) {
    // An empty cell without a formula is self-closing and returns before the closing tag.
    case CellSlot::Empty:
        if (s.formula.isEmpty()) {
            o.put("/>");
            return;
        }
        o.put('>');
        o.put(s.formula);
        break;
    case CellSlot::Number:
        if (!std::isfinite(slot.number)) {
            writeValue(o, s, " t=\"e\">", "#NUM!");
            break;
        }
        o.put('>');
        o.put(s.formula);
        o.put('<');
        o.put(p);
        o.put("v>");
        o.putNumber(slot.number);
        o.put("</");
        o.put(p);
        o.put("v>");
        break;
    case CellSlot::Boolean:
        writeValue(o, s, " t=\"b\">", slot.number != 0 ? "1" : "0");
        break;
    case CellSlot::Error: {
        QByteArray text;
        XmlText::appendCellText(text, strings.at(slot.string));
        writeValue(o, s, " t=\"e\">", text);
        break;
    }
    case CellSlot::Text:
        // Plain text is written as its index in the shared string table, while a kept formula's
        // text result is written inline as str.
        if (!slot.hasFormula) {
            o.put(" t=\"s\"><");
            o.put(p);
            o.put("v>");
            o.putInt(m_strings.indexOf(slot.string));
            o.put("</");
            o.put(p);
            o.put("v>");
        } else if (!s.formula.isEmpty()) {
            QByteArray text;
            XmlText::appendCellText(text, strings.at(slot.string));
            writeValue(o, s, " t=\"str\">", text);
        } else {
            // The text result of a formula that had to go: kept as a plain text.
            const QString &text = strings.at(slot.string);
            QByteArray t = " t=\"inlineStr\"><" + p + "is><" + p + 't';
            t += XmlText::needsPreserve(text) ? " xml:space=\"preserve\">" : ">";
            XmlText::appendCellText(t, text);
            t += "</" + p + "t></" + p + "is>";
            o.put(t);
        }
        break;
    }
    o.put("</");
    o.put(p);
    o.put("c>");
}

} // namespace spreadsheet::xlsx
