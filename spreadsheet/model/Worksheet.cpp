/*
 * Stores a worksheet's cells column by column. Each ColumnStore holds CellSlots; texts and error
 * codes are indices into the workbook's StringPool. Formulas live apart as XML keyed by cell,
 * while the slot only carries the hasFormula flag and the stored result. Edits through setValue,
 * setFormula and setStyle check the address and report to the workbook; the load methods fill the
 * same stores without reporting. Row insertion and removal go through the workbook when there is
 * one, and otherwise only shift this worksheet's stores.
 */
#include "spreadsheet/model/Worksheet.h"

#include "spreadsheet/base/Error.h"
#include "spreadsheet/book/Workbook.h"
#include "spreadsheet/formula/Calculation.h"
#include "spreadsheet/formula/FormulaParser.h"
#include "spreadsheet/xlsx/XmlText.h"

namespace spreadsheet {

Worksheet::Worksheet(Workbook *book, QString name) : m_book(book), m_name(std::move(name)) {}

Range Worksheet::Range(QStringView address)
{
    const auto ref = parseRangeAddress(address);
    if (!ref)
        throw RuntimeError(ErrorCode::BadAddress, address.toString());
    return {this, *ref};
}

Range Worksheet::Cells(int row, QStringView column)
{
    const auto c = columnFromLetters(column);
    if (!c)
        throw RuntimeError(ErrorCode::BadAddress, column.toString());
    return Cells(row, *c);
}

Range Worksheet::Cells(int row, int column)
{
    // Addresses are 1-based; the error carries only the row number.
    if (row < 1 || row > kMaxRows || column < 1 || column > kMaxColumns)
        throw RuntimeError(ErrorCode::BadAddress, QString::number(row));
    return {this, {{row, column}, {row, column}}};
}

Application *Worksheet::Application() const
{
    return m_book ? m_book->Application() : nullptr;
}

const ColumnStore *Worksheet::column(int column) const
{
    // Columns never written have no store; null means every cell there is empty.
    if (column < 1 || size_t(column) > m_columns.size())
        return nullptr;
    return &m_columns[column - 1];
}

ColumnStore &Worksheet::columnStore(int column)
{
    // Grows the column list to reach the column, giving the columns before it empty stores; column
    // must be 1 or more.
    if (size_t(column) > m_columns.size())
        m_columns.resize(column);
    return m_columns[column - 1];
}

Value Worksheet::slotValue(const CellSlot &slot) const
{
    switch (slot.kind) {
    case CellSlot::Empty:
        return {};
    case CellSlot::Number:
        return Value::number(slot.number);
    case CellSlot::Text:
        // Texts and error codes are read back from the workbook's string pool by index.
        return Value::text(m_book->strings().at(slot.string));
    case CellSlot::Boolean:
        return Value::boolean(slot.number != 0);
    case CellSlot::Error:
        return Value::error(m_book->strings().at(slot.string));
    }
    return {};
}

Value Worksheet::value(int row, int column) const
{
    const ColumnStore *store = this->column(column);
    const CellSlot *slot = store ? store->find(row) : nullptr;
    return slot ? slotValue(*slot) : Value();
}

quint32 Worksheet::style(int row, int column) const
{
    const ColumnStore *store = this->column(column);
    const CellSlot *slot = store ? store->find(row) : nullptr;
    return slot ? slot->style : 0;
}

// Builds a slot for a value with the given style and formula flag; texts and error codes are
// interned, so equal texts share one pool entry.
CellSlot Worksheet::slotFor(const Value &value, quint32 style, bool formula)
{
    CellSlot s;
    s.style = style;
    s.hasFormula = formula;
    switch (value.kind()) {
    case Value::Kind::Empty:
        break;
    case Value::Kind::Number:
        s.kind = CellSlot::Number;
        s.number = value.asNumber();
        break;
    case Value::Kind::Boolean:
        s.kind = CellSlot::Boolean;
        s.number = value.asBoolean() ? 1 : 0;
        break;
    case Value::Kind::Text:
        s.kind = CellSlot::Text;
        s.string = m_book->strings().intern(value.asText());
        break;
    case Value::Kind::Error:
        s.kind = CellSlot::Error;
        s.string = m_book->strings().intern(value.asText());
        break;
    }
    return s;
}

void Worksheet::setValue(int row, int column, const Value &value)
{
    if (row < 1 || row > kMaxRows || column < 1 || column > kMaxColumns)
        throw RuntimeError(ErrorCode::BadAddress, QString::number(row));
    if (value.isText() && value.asText().size() > kMaxTextLength)
        throw RuntimeError(ErrorCode::TextTooLong);
    // The old value is taken before the store changes, for the workbook's change report.
    const Value before = this->value(row, column);
    ColumnStore &store = columnStore(column);
    const CellSlot *old = store.find(row);
    const bool hadFormula = old && old->hasFormula;
    // The cell keeps its style; the new slot is no longer a formula.
    store.set(row, slotFor(value, old ? old->style : 0, false));
    // The workbook hears of the removed formula before its XML is dropped.
    if (hadFormula) {
        if (m_book)
            m_book->formulaRemoved(*this, row, column);
        m_formulas.remove(row, column);
    }
    if (m_book)
        m_book->cellChanged(*this, row, column, before, value);
}

Status Worksheet::setFormula(int row, int column, const QString &text)
{
    if (row < 1 || row > kMaxRows || column < 1 || column > kMaxColumns)
        return Error{ErrorCode::BadAddress, QString::number(row)};
    // the limit spreadsheet programs keep for a formula's text
    if (text.size() > 8192)
        return Error{ErrorCode::BadFormula, text.left(40)};
    // The text is parsed only as a check; what is stored is the text itself, wrapped as <f> XML.
    if (auto parsed = formula::parseFormula(text); !parsed)
        return parsed.error();
    const Value before = value(row, column);
    ColumnStore &store = columnStore(column);
    const CellSlot *old = store.find(row);
    // An existing formula is reported removed before the new one replaces it.
    if (old && old->hasFormula && m_book)
        m_book->formulaRemoved(*this, row, column);
    // The slot gets an empty value with the formula flag set; a value is put there only through
    // storeResult, which keeps the flag.
    store.set(row, slotFor(Value(), old ? old->style : 0, true));
    QByteArray xml = "<f>";
    xlsx::XmlText::appendEscaped(xml, text.toStdString());
    xml += "</f>";
    m_formulas.set(row, column, std::move(xml));
    if (m_book)
        m_book->formulaEntered(*this, row, column, before, text);
    return {};
}

QString Worksheet::formulaText(int row, int column) const
{
    // Empty without a workbook, a calculation or a formula at the cell; otherwise the
    // calculation's text gets a leading '='.
    if (!m_book || !m_formulas.contains(row, column))
        return {};
    const formula::Calculation *calc = m_book->calculation();
    const QString text = calc ? calc->formulaText(*this, row, column) : QString();
    return text.isEmpty() ? QString() : u'=' + text;
}

Value Worksheet::shownValue(int row, int column) const
{
    // For a formula cell the calculation may supply the value to show; otherwise the stored value
    // is shown.
    if (m_book && m_formulas.contains(row, column)) {
        if (const formula::Calculation *calc = m_book->calculation()) {
            if (auto shown = calc->shownValue(*this, row, column))
                return *shown;
        }
    }
    return value(row, column);
}

void Worksheet::storeResult(int row, int column, const Value &value)
{
    ColumnStore &store = columnStore(column);
    const CellSlot *old = store.find(row);
    // Unlike setValue, this keeps the formula flag and reports nothing.
    store.set(row, slotFor(value, old ? old->style : 0, old && old->hasFormula));
}

void Worksheet::forEachFormula(
    const std::function<void(int row, int column, const QByteArray &xml)> &f) const
{
    m_formulas.forEach(f);
}

void Worksheet::replaceFormulaXml(int row, int column, QByteArray xml)
{
    m_formulas.replace(row, column, std::move(xml));
}

void Worksheet::loadCell(int row, int column, const Value &value, quint32 style)
{
    ColumnStore &store = columnStore(column);
    const CellSlot *old = store.find(row);
    // Keeps an existing formula flag, so a value loaded onto a cell that already has a formula
    // does not clear it.
    store.set(row, slotFor(value, style, old && old->hasFormula));
}

void Worksheet::setStyle(int row, int column, quint32 style)
{
    if (row < 1 || row > kMaxRows || column < 1 || column > kMaxColumns)
        throw RuntimeError(ErrorCode::BadAddress, QString::number(row));
    ColumnStore &store = columnStore(column);
    const CellSlot *old = store.find(row);
    // An unchanged style changes and reports nothing.
    if ((old ? old->style : 0) == style)
        return;
    // Only the style changes; the value and formula flag are kept.
    CellSlot s = old ? *old : CellSlot();
    s.style = style;
    store.set(row, s);
    if (m_book)
        m_book->styleChanged(*this, row, column, style);
}

void Worksheet::loadSlot(int row, int column, const CellSlot &slot)
{
    // Sets the slot as given, formula flag included, with no checks and no report.
    columnStore(column).set(row, slot);
}

void Worksheet::loadFormula(int row, int column, QByteArray formulaXml)
{
    ColumnStore &store = columnStore(column);
    const CellSlot *old = store.find(row);
    CellSlot s = old ? *old : CellSlot();
    s.hasFormula = true;
    store.set(row, s);
    m_formulas.set(row, column, std::move(formulaXml));
}

void Worksheet::loadFormulaOfSlot(int row, int column, QByteArray formulaXml)
{
    // Unlike loadFormula, this leaves the slot as it is and only stores the XML.
    m_formulas.set(row, column, std::move(formulaXml));
}

QByteArray Worksheet::formulaXml(int row, int column) const
{
    const QByteArray *xml = m_formulas.find(row, column);
    return xml ? *xml : QByteArray();
}

Status Worksheet::insertRows(int row, int count)
{
    if (row < 1 || row > kMaxRows || count < 1 || count > kMaxRows)
        return Error{ErrorCode::BadAddress, QString::number(row)};
    // Refused when used cells at or below row would be pushed past the last row; inserting below
    // the used rows passes this check. Example: with last used row 10, inserting at row 11 is
    // never refused here.
    if (lastRow() >= row && lastRow() + count > kMaxRows)
        return Error{ErrorCode::SheetFull, {}};
    // With a workbook, Workbook::moveRows takes the move over; without one, only this worksheet's
    // stores shift.
    if (m_book)
        m_book->moveRows(*this, row, count);
    else
        shiftRows(row, count);
    return {};
}

Status Worksheet::removeRows(int row, int count)
{
    // The removed rows, row to row + count - 1, must all lie within the sheet.
    if (row < 1 || count < 1 || row > kMaxRows - count + 1)
        return Error{ErrorCode::BadAddress, QString::number(row)};
    if (m_book)
        m_book->moveRows(*this, row, -count);
    else
        shiftRows(row, -count);
    return {};
}

void Worksheet::shiftRows(int first, int delta)
{
    // Each column store and the formula map move by the same first and delta.
    for (ColumnStore &c : m_columns)
        c.moveRows(first, delta);
    m_formulas.shiftRows(first, delta);
}

int Worksheet::lastRow() const
{
    // 0 when the worksheet has no used row.
    int last = 0;
    for (const ColumnStore &c : m_columns)
        last = std::max(last, c.lastUsedRow());
    return last;
}

int Worksheet::lastColumn() const
{
    // Scans from the right for the last column with any used row, since trailing stores may be
    // empty.
    for (int c = int(m_columns.size()); c >= 1; --c) {
        if (m_columns[c - 1].lastUsedRow() > 0)
            return c;
    }
    return 0;
}

int Worksheet::lastValueRowAbove(int column, int below) const
{
    const ColumnStore *store = this->column(column);
    return store ? store->lastValueRowAbove(below) : 0;
}

void Worksheet::forEachValue(int column, int fromRow, int toRow,
                             const std::function<void(int, const Value &)> &f) const
{
    const ColumnStore *store = this->column(column);
    if (!store)
        return;
    store->forEachValue(fromRow, toRow,
                        [&](int row, const CellSlot &slot) { f(row, slotValue(slot)); });
}

void Worksheet::forEachRow(const std::function<void(int, const std::vector<CellView> &)> &f) const
{
    const int last = lastRow();
    std::vector<CellView> cells;
    cells.reserve(m_columns.size());
    // Walks every row up to the last used one and calls f only for rows with at least one
    // non-blank slot; the vector is reused, so its contents change on the next row.
    for (int row = 1; row <= last; ++row) {
        cells.clear();
        for (size_t c = 0; c < m_columns.size(); ++c) {
            const CellSlot *slot = m_columns[c].find(row);
            if (slot && !slot->isBlank())
                cells.push_back({int(c + 1), slot});
        }
        if (!cells.empty())
            f(row, cells);
    }
}

} // namespace spreadsheet
