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

constexpr qsizetype kPiece = 1 << 20;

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
    m_columns.resize(size_t(columns));
    for (int c = 1; c <= columns; ++c)
        m_columns[size_t(c - 1)] = sheet.column(c);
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
    if (m_lastRow == 0)
        return "A1";
    if (!firstRow)
        firstRow = firstColumn = 1;
    const QString from = cellAddress({firstRow, firstColumn});
    const QString to = cellAddress({m_lastRow, int(m_columns.size())});
    return (from == to ? from : from + u':' + to).toLatin1();
}

QByteArray SheetWriter::head(const Package::Sheet &record, bool rightToLeft,
                             const QByteArray &dimension)
{
    std::vector<Edit> edits;
    const QByteArray &head = record.head;
    if (record.dimensionStart >= 0 && record.dimensionEnd <= head.size()) {
        const bool selfClosing = head.at(record.dimensionEnd - 2) == '/';
        edits.push_back({record.dimensionStart, record.dimensionEnd,
                         '<' + record.dimensionName + " ref=\"" + dimension + '"' +
                             (selfClosing ? "/>" : ">")});
    }
    if (rightToLeft != record.rightToLeft) {
        if (record.sheetViewStart >= 0 && record.sheetViewEnd <= head.size()) {
            QByteArray tag = '<' + record.sheetViewName;
            bool set = false;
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

const QByteArray &SheetWriter::letters(int column)
{
    if (size_t(column) >= m_letters.size())
        m_letters.resize(size_t(column) + 1);
    QByteArray &l = m_letters[size_t(column)];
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
        XmlOutput o(out);
        const int lastBand = m_lastRow >> ColumnStore::kBlockBits;
        while (m_band <= lastBand && o.size() < kPiece)
            writeBand(o, m_band++);
        if (m_band > lastBand) {
            writeFormattedRowsBefore(o, kMaxRows + 1);
            o.put("</");
            o.put(m_prefix);
            o.put("sheetData>");
            m_stage = Stage::Tail;
        }
        return true;
    }
    case Stage::Tail:
        out.append(m_record.tail);
        m_stage = Stage::Done;
        return true;
    case Stage::Done:
        break;
    }
    return false;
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

void SheetWriter::writeFormattedRowsBefore(XmlOutput &o, int row)
{
    const auto &formats = m_record.rowFormats;
    while (m_formatCursor < formats.size() && formats[m_formatCursor].row + m_formatStep < row) {
        o.put('<');
        o.put(m_prefix);
        o.put("row r=\"");
        o.putInt(formats[m_formatCursor].row + m_formatStep);
        o.put('"');
        o.put(formats[m_formatCursor].attributes);
        o.put("/>");
        nextFormattedRow();
    }
}

void SheetWriter::nextFormattedRow()
{
    if (++m_formatStep >= m_record.rowFormats[m_formatCursor].count) {
        ++m_formatCursor;
        m_formatStep = 0;
    }
}

void SheetWriter::writeBand(XmlOutput &o, int band)
{
    const int base = band << ColumnStore::kBlockBits;
    m_active.clear();
    for (size_t i = 0; i < m_columns.size(); ++i) {
        if (m_columns[i] && m_columns[i]->find(base))
            m_active.push_back(int(i + 1));
    }
    if (m_active.empty())
        return;
    const auto &formats = m_record.rowFormats;
    const int last = std::min(base + ColumnStore::kBlockSize - 1, m_lastRow);
    for (int row = std::max(base, 1); row <= last; ++row) {
        bool open = false;
        int previous = 0;
        for (const int column : m_active) {
            const CellSlot *slot = m_columns[size_t(column - 1)]->find(row);
            if (slot->isBlank())
                continue;
            if (!open) {
                writeFormattedRowsBefore(o, row);
                o.put('<');
                o.put(m_prefix);
                o.put("row r=\"");
                o.putInt(row);
                o.put('"');
                if (m_formatCursor < formats.size() &&
                    formats[m_formatCursor].row + m_formatStep == row) {
                    o.put(formats[m_formatCursor].attributes);
                    nextFormattedRow();
                }
                o.put('>');
                open = true;
            }
            // A cell right after its neighbour goes without its reference, a third of the part;
            // formula cells keep theirs, since readers place shared formulas by it.
            writeCell(o, row, column, *slot, column != previous + 1 || slot->hasFormula);
            previous = column;
        }
        if (open) {
            o.put("</");
            o.put(m_prefix);
            o.put("row>");
        }
    }
}

void SheetWriter::writeValue(XmlOutput &o, const char *open, const QByteArray &escaped)
{
    o.put(open);
    o.put(m_formula);
    o.put('<');
    o.put(m_prefix);
    o.put("v>");
    o.put(escaped);
    o.put("</");
    o.put(m_prefix);
    o.put("v>");
}

void SheetWriter::writeCell(XmlOutput &o, int row, int column, const CellSlot &slot,
                            bool explicitRef)
{
    const QByteArray &p = m_prefix;
    o.put('<');
    o.put(p);
    o.put('c');
    if (explicitRef) {
        o.put(" r=\"");
        o.put(letters(column));
        o.putInt(row);
        o.put('"');
    }
    if (slot.style) {
        o.put(" s=\"");
        o.putInt(slot.style);
        o.put('"');
    }
    m_formula.clear();
    if (slot.hasFormula) {
        m_formula = m_sheet.formulaXml(row, column);
        // a member still pointing at an anchor that lost its formula cannot be written as one
        if (!m_deadGroups.isEmpty() && !m_formula.endsWith("</f>") &&
            m_deadGroups.contains(sharedGroupOf(m_formula)))
            m_formula.clear();
        if (!p.isEmpty() && m_formula.startsWith("<f")) {
            m_formula.insert(1, p);
            if (m_formula.endsWith("</f>"))
                m_formula.insert(m_formula.size() - 2, p);
        }
    }
    const StringPool &strings = m_sheet.Parent()->strings();
    switch (slot.kind) {
    case CellSlot::Empty:
        if (m_formula.isEmpty()) {
            o.put("/>");
            return;
        }
        o.put('>');
        o.put(m_formula);
        break;
    case CellSlot::Number:
        if (!std::isfinite(slot.number)) {
            writeValue(o, " t=\"e\">", "#NUM!");
            break;
        }
        o.put('>');
        o.put(m_formula);
        o.put('<');
        o.put(p);
        o.put("v>");
        o.putNumber(slot.number);
        o.put("</");
        o.put(p);
        o.put("v>");
        break;
    case CellSlot::Boolean:
        writeValue(o, " t=\"b\">", slot.number != 0 ? "1" : "0");
        break;
    case CellSlot::Error: {
        QByteArray text;
        XmlText::appendCellText(text, strings.at(slot.string));
        writeValue(o, " t=\"e\">", text);
        break;
    }
    case CellSlot::Text:
        if (!slot.hasFormula) {
            o.put(" t=\"s\"><");
            o.put(p);
            o.put("v>");
            o.putInt(m_strings.indexOf(slot.string));
            o.put("</");
            o.put(p);
            o.put("v>");
        } else if (!m_formula.isEmpty()) {
            QByteArray text;
            XmlText::appendCellText(text, strings.at(slot.string));
            writeValue(o, " t=\"str\">", text);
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
