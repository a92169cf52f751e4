/*
 * Turns a JournalEntry into the plaintext of one journal record, and a plaintext back into an
 * entry. Each record starts with sheet, row and column as little-endian 32-bit words. A kind byte
 * follows and decides what comes next: moved rows, a layout change, a typed formula, or a value by
 * its Value kind. encode pads every record with zeros to a multiple of 64 bytes. decode refuses
 * fields out of range, lengths that overrun, and anything after the record other than that
 * padding.
 */
#include "spreadsheet/recovery/JournalEntry.h"

#include "spreadsheet/model/CellAddress.h"

#include <QtEndian>
#include <cstring>

namespace spreadsheet::recovery {

namespace {

// Records are padded to a multiple of this many bytes.
constexpr qsizetype PadTo = 64;
// The longest error code a cell may carry ("#GETTING_DATA" is the longest real one).
constexpr qsizetype MaxErrorCodeLength = 32;

void appendU32(QByteArray &out, quint32 v)
{
    char b[4];
    qToLittleEndian(v, b);
    out.append(b, 4);
}

// Text is stored as its count of UTF-16 code units, then each unit low byte first, so "ab" takes 4
// + 4 bytes.
void appendText(QByteArray &out, const QString &text)
{
    appendU32(out, quint32(text.size()));
    for (QChar c : text) {
        out.append(char(c.unicode() & 0xff));
        out.append(char(c.unicode() >> 8));
    }
}

void appendBytes(QByteArray &out, const QByteArray &bytes)
{
    appendU32(out, quint32(bytes.size()));
    out.append(bytes);
}

void pad(QByteArray &out)
{
    // Rounds up to the next multiple of PadTo: a 21-byte number record (12 bytes of address, 1 of
    // kind, 8 of double) grows to 64, and a 64-byte one stays as it is.
    const qsizetype padded = (out.size() + PadTo - 1) / PadTo * PadTo;
    out.append(padded - out.size(), '\0');
}

class Cursor
{
public:
    explicit Cursor(QByteArrayView bytes) : m_bytes(bytes) {}

    bool take(qsizetype n, const char *&at)
    {
        // Written as a subtraction so that a huge n cannot overflow m_pos + n; a refused take
        // leaves the position where it was.
        if (n < 0 || m_bytes.size() - m_pos < n)
            return false;
        at = m_bytes.data() + m_pos;
        m_pos += n;
        return true;
    }
    std::optional<quint32> u32()
    {
        const char *at;
        if (!take(4, at))
            return std::nullopt;
        return qFromLittleEndian<quint32>(at);
    }
    std::optional<quint8> u8()
    {
        const char *at;
        if (!take(1, at))
            return std::nullopt;
        return quint8(*at);
    }
    std::optional<QString> text(qsizetype maxLength)
    {
        const auto n = u32();
        const char *at;
        // The count is checked against maxLength before anything is taken, so a forged length
        // cannot make the string larger than the caller allows.
        if (!n || *n > quint32(maxLength) || !take(qsizetype(*n) * 2, at))
            return std::nullopt;
        QString s(qsizetype(*n), Qt::Uninitialized);
        for (qsizetype i = 0; i < qsizetype(*n); ++i)
            s[i] = QChar(qFromLittleEndian<quint16>(at + 2 * i));
        return s;
    }
    std::optional<QByteArray> bytes(qsizetype maxLength)
    {
        const auto n = u32();
        const char *at;
        if (!n || *n > quint32(maxLength) || !take(qsizetype(*n), at))
            return std::nullopt;
        return QByteArray(at, qsizetype(*n));
    }
    // Whatever follows the record is padding, and padding is zeros.
    bool onlyPaddingLeft() const
    {
        for (qsizetype i = m_pos; i < m_bytes.size(); ++i) {
            if (m_bytes[i] != 0)
                return false;
        }
        // The rest must also be shorter than one pad unit, so a record padded to 128 bytes where
        // 64 would do is refused.
        return m_bytes.size() - m_pos < PadTo;
    }

private:
    QByteArrayView m_bytes;
    qsizetype m_pos = 0;
};

// The kind bytes of a typed formula and of moved rows, after the value kinds.
constexpr quint8 kFormulaKind = 5;
// Equal to kLayoutKinds + Layout::None, but encode never writes None as a layout kind and decode
// tests for rows first, so the kind byte stays unambiguous.
constexpr quint8 kRowsKind = 6;
// The kind bytes of the layout changes: kLayoutKinds + their Layout.
constexpr quint8 kLayoutKinds = 6;
// A worksheet's tail or a row's attributes: far below the largest sealed record.
constexpr qsizetype kMaxLayoutBytes = 512 * 1024;

} // namespace

QByteArray JournalEntry::encode() const
{
    QByteArray out;
    appendU32(out, quint32(sheet));
    appendU32(out, quint32(row));
    appendU32(out, quint32(column));
    // Moved rows take precedence over layout, formula and value. A removal's negative count is
    // stored as its two's-complement word.
    if (rows != 0) {
        out.append(char(kRowsKind));
        appendU32(out, quint32(rows));
        // 12 + 1 + 4 = 17 bytes are written by now, so this pads to exactly 64.
        out.append(PadTo - out.size(), '\0');
        return out;
    }
    if (layout != Layout::None) {
        // Layout kinds run from 7 (Style) to 10 (TableRows), and what follows the kind byte
        // depends on the layout.
        out.append(char(kLayoutKinds + quint8(layout)));
        if (layout == Layout::Style || layout == Layout::TableRows)
            appendU32(out, number);
        if (layout == Layout::TableRows)
            appendU32(out, quint32(row2));
        if (layout == Layout::RowFormat || layout == Layout::SheetTail)
            appendBytes(out, bytes);
        pad(out);
        return out;
    }
    if (formula) {
        out.append(char(kFormulaKind));
        // The formula's text is its value's text, stored under its own kind so decode can tell it
        // from a text cell.
        appendText(out, value.asText());
        const qsizetype padded = (out.size() + PadTo - 1) / PadTo * PadTo;
        out.append(padded - out.size(), '\0');
        return out;
    }
    out.append(char(value.kind()));
    switch (value.kind()) {
    case Value::Kind::Empty:
        break;
    case Value::Kind::Number: {
        char b[8];
        qToLittleEndian(value.asNumber(), b);
        out.append(b, 8);
        break;
    }
    case Value::Kind::Boolean:
        out.append(char(value.asBoolean() ? 1 : 0));
        break;
    case Value::Kind::Text:
    case Value::Kind::Error:
        appendText(out, value.asText());
        break;
    }
    const qsizetype padded = (out.size() + PadTo - 1) / PadTo * PadTo;
    out.append(padded - out.size(), '\0');
    return out;
}

std::optional<JournalEntry> JournalEntry::decode(QByteArrayView plain)
{
    Cursor in(plain);
    const auto sheet = in.u32();
    const auto row = in.u32();
    const auto column = in.u32();
    const auto kind = in.u8();
    // The reads come in order, so if the kind byte was read, sheet, row and column were read too.
    if (!kind || *sheet < 1 || *sheet > 65535 || *row < 1 || *row > quint32(kMaxRows) ||
        *column < 1 || *column > quint32(kMaxColumns))
        return std::nullopt;
    JournalEntry e;
    e.sheet = int(*sheet);
    e.row = int(*row);
    e.column = int(*column);
    if (*kind == kRowsKind) {
        const auto rows = in.u32();
        // The word is read back as a signed count, so a removal of 3 rows written as 0xFFFFFFFD
        // returns as -3.
        const int n = rows ? int(*rows) : 0;
        // A removal must stay on the sheet: with n = -3, rows row..row + 2 go, so row may be at
        // most kMaxRows - 2.
        if (n == 0 || n < -kMaxRows || n > kMaxRows || *column != 1 || !in.onlyPaddingLeft() ||
            (n < 0 && *row > quint32(kMaxRows + n + 1)))
            return std::nullopt;
        e.rows = n;
        return e;
    }
    if (*kind > kLayoutKinds && *kind <= kLayoutKinds + quint8(Layout::TableRows)) {
        e.layout = Layout(*kind - kLayoutKinds);
        if (e.layout == Layout::Style || e.layout == Layout::TableRows) {
            const auto n = in.u32();
            if (!n)
                return std::nullopt;
            e.number = *n;
        }
        if (e.layout == Layout::TableRows) {
            const auto last = in.u32();
            // A table's last row may not lie above its first.
            if (!last || *last < *row || *last > quint32(kMaxRows) || *column != 1)
                return std::nullopt;
            e.row2 = int(*last);
        }
        if (e.layout == Layout::RowFormat || e.layout == Layout::SheetTail) {
            auto b = in.bytes(kMaxLayoutBytes);
            if (!b || *column != 1 || (e.layout == Layout::SheetTail && *row != 1))
                return std::nullopt;
            e.bytes = std::move(*b);
        }
        if (!in.onlyPaddingLeft())
            return std::nullopt;
        return e;
    }
    if (*kind == kFormulaKind) {
        auto t = in.text(kMaxTextLength);
        if (!t || !in.onlyPaddingLeft())
            return std::nullopt;
        e.value = Value::text(std::move(*t));
        e.formula = true;
        return e;
    }
    switch (Value::Kind(*kind)) {
    case Value::Kind::Empty:
        break;
    case Value::Kind::Number: {
        const char *at;
        if (!in.take(8, at))
            return std::nullopt;
        e.value = Value::number(qFromLittleEndian<double>(at));
        break;
    }
    case Value::Kind::Boolean: {
        const auto b = in.u8();
        // Only 0 and 1 are accepted, the two bytes encode writes.
        if (!b || *b > 1)
            return std::nullopt;
        e.value = Value::boolean(*b == 1);
        break;
    }
    case Value::Kind::Text: {
        auto t = in.text(kMaxTextLength);
        if (!t)
            return std::nullopt;
        e.value = Value::text(std::move(*t));
        break;
    }
    case Value::Kind::Error: {
        // Error codes are held to MaxErrorCodeLength instead of kMaxTextLength.
        auto t = in.text(MaxErrorCodeLength);
        if (!t)
            return std::nullopt;
        e.value = Value::error(std::move(*t));
        break;
    }
    default:
        return std::nullopt;
    }
    if (!in.onlyPaddingLeft())
        return std::nullopt;
    return e;
}

} // namespace spreadsheet::recovery
