/*
 * Turns the events of a worksheet's sheet-data XML into cells. start() and end() take the parser's
 * elements by depth, replay() feeds rows a RowScanner has already read through the same handlers,
 * and each closed cell becomes a CellSlot in the CellStore. Positions carry from one element to
 * the next, so a row or cell with no r attribute takes the number after the last one. Row
 * attributes and each cell's f element are kept as raw XML bytes, row attributes as runs in the
 * sheet record. A handler returning false reports failure, with the reason in m_status.
 */
#include "spreadsheet/xlsx/CellDataReader.h"

#include "spreadsheet/model/CellAddress.h"
#include "spreadsheet/model/StringPool.h"
#include "spreadsheet/xlsx/CellStore.h"
#include "spreadsheet/xlsx/RowScanner.h"
#include "spreadsheet/xlsx/XmlBits.h"

#include <QDateTime>
#include <charconv>
#include <cmath>
#include <optional>

namespace spreadsheet::xlsx {

using namespace xmlbits;

namespace {

bool parseDouble(std::string_view s, double &out)
{
    s = trimmed(s);
    // Most cells of a ledger-like workbook hold whole numbers: read exactly without the general
    // parser.
    if (!s.empty() && s.size() <= 15) {
        // Fast path for at most 15 characters: 15 digits stay below 2^53, so both the quint64 and
        // the double hold them exactly. "-42" gives i == 3 == size and out = -42; "-" alone fails
        // the length test, and "1.5" stops at the dot and falls through to from_chars.
        const bool negative = s.front() == '-';
        quint64 n = 0;
        size_t i = negative ? 1 : 0;
        for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i)
            n = n * 10 + quint64(s[i] - '0');
        if (i == s.size() && s.size() > (negative ? 1u : 0u)) {
            out = negative ? -double(n) : double(n);
            return true;
        }
    }
    // std::from_chars takes a leading minus but not a plus, so the plus is dropped here.
    if (!s.empty() && s.front() == '+')
        s.remove_prefix(1);
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    // The whole text must be consumed, and a finite result is required, because from_chars also
    // reads "inf" and "nan".
    return ec == std::errc() && end == s.data() + s.size() && !s.empty() && std::isfinite(out);
}

// "B12" -> column 2, row 12, within the sheet's bounds.
bool parseCellRef(std::string_view s, int &row, int &column)
{
    // Letters are read case-insensitively as a base-26 column with no zero digit: "AB" gives 1 *
    // 26 + 2 = 28.
    size_t i = 0;
    int c = 0;
    for (; i < s.size(); ++i) {
        char ch = s[i];
        if (ch >= 'a' && ch <= 'z')
            ch = char(ch - 'a' + 'A');
        if (ch < 'A' || ch > 'Z')
            break;
        c = c * 26 + (ch - 'A' + 1);
        // Checked on each letter, so a long run of letters fails before c can overflow.
        if (c > kMaxColumns)
            return false;
    }
    // At least one letter and then at least one digit: "B" and "12" both fail.
    if (i == 0 || i == s.size())
        return false;
    int r = 0;
    for (; i < s.size(); ++i) {
        if (s[i] < '0' || s[i] > '9')
            return false;
        r = r * 10 + (s[i] - '0');
        if (r > kMaxRows)
            return false;
    }
    // "A0" and "A00" give row 0 and are refused; leading zeros otherwise pass, "A012" being row
    // 12.
    if (r < 1)
        return false;
    row = r;
    column = c;
    return true;
}

std::optional<double> isoDateSerial(std::string_view s)
{
    // An ISO date and time is tried first, then a bare date, taken at midnight.
    const QString text = QString::fromLatin1(trimmed(s).data(), qsizetype(trimmed(s).size()));
    QDateTime at = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!at.isValid()) {
        const QDate day = QDate::fromString(text, Qt::ISODate);
        if (!day.isValid())
            return std::nullopt;
        at = QDateTime(day, QTime(0, 0), Qt::UTC);
    }
    // Keeps the written date and time and drops any zone, so the serial is the wall-clock time as
    // written.
    at.setTimeSpec(Qt::UTC);
    const QDateTime epoch(QDate(1899, 12, 30), QTime(0, 0), Qt::UTC);
    // Days since 1899-12-30, fractions being the time of day: "2000-01-01" gives 36526, and noon
    // on that day 36526.5.
    return double(epoch.msecsTo(at)) / 86400000.0;
}

} // namespace

CellDataReader::CellDataReader(QString partName, StringPool &strings,
                               const std::vector<quint32> &sharedStrings, Package::Sheet &record,
                               CellStore &store)
    : m_partName(std::move(partName)), m_strings(strings), m_texts(strings),
      m_sharedStrings(sharedStrings), m_record(record), m_store(store)
{
    m_value.reserve(64);
}

bool CellDataReader::fail(const QString &detail)
{
    // The damaged-file status names the part and the detail, and false is returned so callers can
    // end the read with it.
    if (m_status)
        m_status = Status(ErrorCode::DamagedFile, m_partName + QLatin1String(": ") + detail);
    return false;
}

bool CellDataReader::start(int depth, Name local, Name prefix, const char *uri,
                           const Namespaces &namespaces, const Attributes &attributes)
{
    // Depth 3 is a row element, 4 a cell within a row, 5 a child of a cell; other elements at
    // those depths are passed over.
    switch (depth) {
    case 3:
        return local == "row" ? startRow(namespaces, attributes) : true;
    case 4:
        return m_inRow && local == "c" ? startCell(attributes) : true;
    case 5:
        if (!m_inCell)
            return true;
        if (local == "v") {
            startValue();
        } else if (local == "f") {
            startFormula(attributes);
        } else if (local == "is") {
            startInline();
            m_markingInline = true;
            // The markup of the inline string is recorded from its is element on, for the case
            // where it turns out rich.
            m_inlineMarkup.begin(uri ? std::string_view(uri) : std::string_view());
        }
        return true;
    default:
        if (!m_inInline)
            return true;
        if (m_markingInline) {
            // runs or a phonetic guide beside the text make it rich, as in shared strings
            if (depth == 6 && local != "t")
                m_richInline = true;
            m_inlineMarkup.start(local.view(), prefix.view(),
                                 uri ? std::string_view(uri) : std::string_view(), namespaces,
                                 attributes);
        }
        // Text of a t inside a phonetic guide is not captured; every other t goes to m_inline.
        if (local == "rPh")
            m_inPhonetic = true;
        else if (local == "t" && !m_inPhonetic)
            m_capture = &m_inline;
        return true;
    }
}

bool CellDataReader::end(int depth, Name local)
{
    switch (depth) {
    case 3:
        m_inRow = false;
        return true;
    case 4:
        // Only a cell that start() accepted gets endCell(); a skipped element at depth 4 ends
        // without a value.
        if (!m_inCell)
            return true;
        m_inCell = false;
        return endCell();
    case 5:
        // Any child of a cell closes here, whether or not start() acted on it; endChild only
        // resets capture and flags.
        endChild();
        return true;
    default:
        if (m_inInline) {
            if (m_markingInline)
                m_inlineMarkup.end();
            if (local == "rPh")
                m_inPhonetic = false;
            else if (local == "t")
                m_capture = nullptr;
        }
        return true;
    }
}

// The scanner's rows hold values, formulas and plain inline strings, in cells in rows: the
// events need no depth or name.
bool CellDataReader::replay(const RowScanner &row)
{
    // Scanned rows carry no namespace declarations; a repeated row reuses what the row before kept
    // instead of its attributes.
    const Namespaces none(0, nullptr);
    for (const RowScanner::Event &e : row.events()) {
        switch (e.kind) {
        case RowScanner::Event::StartRow:
            if (!(e.repeated ? repeatRow(row.attributes(e)) : startRow(none, row.attributes(e))))
                return false;
            break;
        case RowScanner::Event::StartCell:
            if (!startCell(row.attributes(e)))
                return false;
            break;
        case RowScanner::Event::StartValue:
            startValue();
            break;
        case RowScanner::Event::Text:
            characters(e.text, e.count);
            break;
        case RowScanner::Event::StartFormula:
            startFormula(row.attributes(e));
            break;
        case RowScanner::Event::StartInline:
            startInline();
            break;
        case RowScanner::Event::StartInlineText:
            m_capture = &m_inline;
            break;
        case RowScanner::Event::EndInlineText:
            m_capture = nullptr;
            break;
        case RowScanner::Event::EndValue:
        case RowScanner::Event::EndFormula:
        case RowScanner::Event::EndInline:
            endChild();
            break;
        case RowScanner::Event::EndCell:
            m_inCell = false;
            if (!endCell())
                return false;
            break;
        case RowScanner::Event::EndRow:
            m_inRow = false;
            break;
        }
    }
    return true;
}

void CellDataReader::startValue()
{
    // Cleared so the cell's value is only the text of this v element.
    m_value.clear();
    m_capture = &m_value;
    m_hasValue = true;
}

void CellDataReader::startInline()
{
    m_inline.clear();
    m_hasInline = true;
    m_inInline = true;
    m_richInline = false;
}

// The pool entry of the inline string just read: a rich one keeps its markup and an entry of
// its own, shared by the cells of this sheet that hold the same markup.
quint32 CellDataReader::inlineString()
{
    // Plain text is interned. Rich text is keyed by its markup bytes: the first cell with that
    // markup adds a pool entry, and later cells of the sheet with identical markup reuse it.
    if (!m_richInline)
        return m_texts.intern(m_inline);
    const QString text = XmlText::decodeCellText(m_inline);
    const QByteArray &markup = m_inlineMarkup.bytes();
    auto it = m_record.richInline.constFind(markup);
    if (it == m_record.richInline.cend())
        it = m_record.richInline.insert(markup, m_strings.add(text));
    return it.value();
}

// The end of any child of a cell.
void CellDataReader::endChild()
{
    m_capture = nullptr;
    if (m_inFormula) {
        // Closes the kept copy of the element: with text it ends in "</f>", without it a bare `<f
        // t="shared" si="3"` becomes `<f t="shared" si="3"/>`.
        m_formula.append(m_formulaHasText ? QByteArrayView("</f>") : QByteArrayView("/>"));
        m_inFormula = false;
    }
    m_inInline = false;
    m_markingInline = false;
}

bool CellDataReader::startRow(const Namespaces &namespaces, const Attributes &attributes)
{
    // One past the previous row, unless an r attribute says otherwise.
    int row = m_row + 1;
    // Built in one buffer that keeps its capacity: most rows keep nothing, or what the row
    // before kept.
    QByteArray &kept = m_kept;
    kept.truncate(0);
    // A namespace declared on a row is kept with it, or its prefixed attributes would dangle.
    for (int i = 0; i < namespaces.count(); ++i) {
        // The default namespace is written as xmlns="uri", a prefixed one as xmlns:p="uri".
        kept.append(namespaces.prefix(i).empty() ? " xmlns=\"" : " xmlns:");
        if (!namespaces.prefix(i).empty()) {
            kept.append(bytes(namespaces.prefix(i)));
            kept.append("=\"");
        }
        XmlText::appendAttribute(kept, namespaces.uri(i));
        kept.append('"');
    }
    for (int i = 0; i < attributes.count(); ++i) {
        const std::string_view name = attributes.local(i);
        // Only an unprefixed r is the row number; a prefixed one is kept like any other attribute.
        if (attributes.prefix(i).empty() && name == "r") {
            if (!parseUnsigned(attributes.value(i), row))
                return fail(QStringLiteral("row number"));
        } else if (attributes.prefix(i).empty() && name == "spans") {
            continue; // recomputed by readers; stale once cells change
        } else {
            kept.append(' ');
            appendQualified(kept, attributes.prefix(i), name);
            kept.append("=\"");
            XmlText::appendAttribute(kept, attributes.value(i));
            kept.append('"');
        }
    }
    if (!enterRow(row))
        return false;
    // A row that keeps nothing adds no run and clears m_lastKept, so a later repeated row adds
    // none either.
    if (kept.isEmpty()) {
        m_lastKept = QByteArray();
        return true;
    }
    auto &formats = m_record.rowFormats;
    // A deep copy is made because kept is reused for the next row; bytes equal to the last run's
    // share that run's data, which addRowFormat tests by pointer.
    if (formats.empty() || formats.back().attributes != kept)
        m_lastKept = QByteArray(kept.constData(), kept.size());
    else
        m_lastKept = formats.back().attributes; // runs of equal rows share their bytes
    addRowFormat(row);
    return true;
}

// The row joins the run of the row before when it follows it with the same attributes.
void CellDataReader::addRowFormat(int row)
{
    // Rows 5, 6 and 7 with equal attributes make one run. If row 6 kept nothing, row 7 starts a
    // new run sharing row 5's bytes, since it does not follow row 5.
    auto &formats = m_record.rowFormats;
    if (!formats.empty() && formats.back().last() == row - 1 &&
        formats.back().attributes.constData() == m_lastKept.constData())
        ++formats.back().count;
    else
        formats.push_back({row, m_lastKept});
}

// A row whose attributes are those of the row before, its number aside: what that row kept,
// without reading them again.
bool CellDataReader::repeatRow(const Attributes &attributes)
{
    int row = m_row + 1;
    // Only the row number is read; the other attributes are taken to be the previous row's.
    for (int i = 0; i < attributes.count(); ++i) {
        if (attributes.prefix(i).empty() && attributes.local(i) == "r") {
            if (!parseUnsigned(attributes.value(i), row))
                return fail(QStringLiteral("row number"));
            break;
        }
    }
    if (!enterRow(row))
        return false;
    // Nothing kept by the row before means no run for this one either.
    if (!m_lastKept.isEmpty())
        addRowFormat(row);
    return true;
}

bool CellDataReader::enterRow(int row)
{
    // Checked for numbers from r and for the implicit next row alike.
    if (row < 1 || row > kMaxRows)
        return fail(QStringLiteral("row %1 out of bounds").arg(row));
    m_row = row;
    // Reset so the first cell without an r lands in column 1.
    m_column = 0;
    m_inRow = true;
    return true;
}

bool CellDataReader::startCell(const Attributes &attributes)
{
    // Defaults: the next column of the current row, style 0, a number.
    m_cellRow = m_row;
    m_cellColumn = m_column + 1;
    m_style = 0;
    m_type = CellType::Number;
    m_hasValue = m_hasInline = m_hasFormula = false;
    for (int i = 0; i < attributes.count(); ++i) {
        const char name = attributes.letter(i);
        if (!name)
            continue;
        const std::string_view v = attributes.value(i);
        switch (name) {
        case 'r':
            // An r sets both the row and the column, so a cell may name a row other than that of
            // its row element.
            if (!parseCellRef(trimmed(v), m_cellRow, m_cellColumn))
                return fail(QStringLiteral("cell reference"));
            break;
        case 's':
            if (!parseUnsigned(v, m_style))
                return fail(QStringLiteral("style index"));
            break;
        case 't':
            // An unknown type fails the read rather than guessing.
            if (v == "n")
                m_type = CellType::Number;
            else if (v == "s")
                m_type = CellType::Shared;
            else if (v == "b")
                m_type = CellType::Boolean;
            else if (v == "e")
                m_type = CellType::Error;
            else if (v == "str")
                m_type = CellType::FormulaText;
            else if (v == "inlineStr")
                m_type = CellType::Inline;
            else if (v == "d")
                m_type = CellType::Date;
            else
                return fail(QStringLiteral("cell type"));
            break;
        default:
            break;
        }
    }
    // An r is bounded by parseCellRef; an implicit column, one past the last cell, can still run
    // past the last column.
    if (m_cellColumn > kMaxColumns)
        return fail(QStringLiteral("column out of bounds"));
    // Later cells without an r continue from this column.
    m_column = m_cellColumn;
    m_inCell = true;
    return true;
}

void CellDataReader::startFormula(const Attributes &attributes)
{
    m_hasFormula = true;
    m_inFormula = true;
    m_formulaHasText = false;
    m_formulaGroup = -1;
    bool shared = false, hasRef = false;
    // the buffer keeps its capacity: the cells of a shared formula give the same bytes
    m_formula.truncate(0);
    m_formula.append("<f");
    for (int i = 0; i < attributes.count(); ++i) {
        const std::string_view name = attributes.local(i);
        m_formula.append(' ');
        appendQualified(m_formula, attributes.prefix(i), name);
        m_formula.append("=\"");
        XmlText::appendAttribute(m_formula, attributes.value(i));
        m_formula.append('"');
        if (!attributes.prefix(i).empty())
            continue;
        if (name == "t")
            shared = trimmed(attributes.value(i)) == "shared";
        else if (name == "ref")
            hasRef = true;
        else if (name == "si" && !parseUnsigned(attributes.value(i), m_formulaGroup))
            m_formulaGroup = -1;
    }
    // si counts only on a shared formula; a shared one that also has a ref is the master of its
    // group.
    if (!shared)
        m_formulaGroup = -1;
    m_formulaMaster = shared && hasRef;
}

bool CellDataReader::endCell()
{
    CellSlot slot;
    slot.style = m_style;
    slot.hasFormula = m_hasFormula;
    // An empty <v/> (some writers give formulas one) holds nothing, except a formula's text.
    if (m_hasValue && m_type != CellType::FormulaText && trimmed(m_value).empty())
        m_hasValue = false;
    switch (m_type) {
    case CellType::Number:
        if (m_hasValue) {
            double n;
            if (!parseDouble(m_value, n))
                return fail(QStringLiteral("number"));
            slot.kind = CellSlot::Number;
            // Turns -0 into +0.
            slot.number = n == 0 ? 0.0 : n;
        }
        break;
    case CellType::Shared:
        if (m_hasValue) {
            quint64 index;
            // The index must fall within the shared-string table read earlier.
            if (!parseUnsigned(m_value, index) || index >= m_sharedStrings.size())
                return fail(QStringLiteral("shared string index"));
            slot.kind = CellSlot::Text;
            slot.string = m_sharedStrings[size_t(index)];
        }
        break;
    case CellType::Boolean:
        if (m_hasValue) {
            const std::string_view v = trimmed(m_value);
            slot.kind = CellSlot::Boolean;
            // "1" or "true" is true; any other text is false.
            slot.number = (v == "1" || v == "true") ? 1 : 0;
        }
        break;
    case CellType::Error:
        if (m_hasValue) {
            slot.kind = CellSlot::Error;
            slot.string = m_strings.intern(XmlText::decodeCellText(trimmed(m_value)));
        }
        break;
    case CellType::FormulaText:
        if (m_hasValue) {
            slot.kind = CellSlot::Text;
            slot.string = m_strings.intern(XmlText::decodeCellText(m_value));
        }
        break;
    case CellType::Inline:
        if (m_hasInline) {
            slot.kind = CellSlot::Text;
            slot.string = inlineString();
        }
        break;
    case CellType::Date:
        if (m_hasValue) {
            const auto serial = isoDateSerial(m_value);
            if (!serial)
                return fail(QStringLiteral("date"));
            slot.kind = CellSlot::Number;
            slot.number = *serial;
        }
        break;
    }
    // A slot that isBlank is not stored, and a formula in it is dropped with it.
    if (slot.isBlank())
        return true;
    // The store's own status replaces m_status when it refuses the cell.
    if (!m_store.add(m_cellRow, m_cellColumn, slot)) {
        m_status = m_store.status();
        return false;
    }
    if (m_hasFormula) {
        // The row sits above the low 16 bits, the column in them: B12 gives (12 << 16) | 2 =
        // 786434.
        const quint64 key = (quint64(m_cellRow) << 16) | quint64(m_cellColumn);
        // A shared group's master is recorded by its si, for the cells that follow it.
        if (m_formulaGroup >= 0 && m_formulaMaster)
            m_record.sharedMasters.insert(m_formulaGroup, key);
        if (m_formulaHasText) {
            m_store.addFormula(m_cellRow, m_cellColumn, m_formula);
        } else {
            // a filled column's cells share one copy of their element
            if (m_formula != m_lastBare)
                m_lastBare = QByteArray(m_formula.constData(), m_formula.size());
            // Consecutive bare elements with the same bytes, like the followers of one shared
            // formula down a column, are stored as one QByteArray.
            m_store.addFormula(m_cellRow, m_cellColumn, m_lastBare);
        }
    }
    return true;
}

} // namespace spreadsheet::xlsx
