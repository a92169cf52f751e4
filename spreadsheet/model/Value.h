#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

namespace spreadsheet {

// The value of one cell: empty, a number (double), a text, a boolean or an error value.
class Value
{
public:
    enum class Kind : quint8
    {
        Empty,
        Number,
        Text,
        Boolean,
        Error
    };

    Value() = default;
    static Value number(double n);
    static Value text(QString t);
    static Value boolean(bool b);
    // An error value such as "#N/A"; it cannot be turned into text or a number.
    static Value error(QString code);
    // A text as a user types it into a cell: "" empties the cell, a plain decimal number that keeps
    // all its significant digits becomes that number, anything else stays text as it is.
    static Value fromTyped(const QString &typed);

    Kind kind() const { return m_kind; }
    bool isEmpty() const { return m_kind == Kind::Empty; }
    bool isNumber() const { return m_kind == Kind::Number; }
    bool isText() const { return m_kind == Kind::Text; }
    bool isBoolean() const { return m_kind == Kind::Boolean; }
    bool isError() const { return m_kind == Kind::Error; }

    double asNumber() const { return m_number; }
    bool asBoolean() const { return m_number != 0; }
    // The text of a text or the code of an error value.
    const QString &asText() const { return m_text; }

    // The default conversion to text; throws RuntimeError(TypeMismatch) for an error value.
    QString toText() const;

    bool operator==(const Value &other) const;
    bool operator!=(const Value &other) const { return !(*this == other); }

private:
    Kind m_kind = Kind::Empty;
    double m_number = 0;
    QString m_text;
};

// The default conversion of a number to text: at most 15 significant digits, no grouping, no
// trailing zeros, the full stop as decimal point, exponent form outside 1e-5 <= |x| < 1e15.
QString formatNumber(double n);

// The number at the start of a text, after blanks (space, tab): optional sign, digits (Western or
// Arabic-Indic) with at most one decimal point (full stop or the Arabic decimal separator), and an
// exponent when digits follow its letter. `normalised` holds it in Western digits with a full
// stop, empty when the text does not start with a number; `end` is where reading stopped.
struct NumberScan
{
    QByteArray normalised;
    qsizetype end = 0;
};
NumberScan scanNumber(QStringView text);

// The value of a Western, Arabic-Indic or Extended Arabic-Indic digit, or -1.
int digitValue(QChar c);

// A text that reads as a plain decimal number: blanks around, optional sign, digits (Western or
// Arabic-Indic) with at most one decimal point, optional exponent. Nothing else.
std::optional<double> parsePlainNumber(QStringView text);

// Whether the digits of a plain number survive in a double: at most 15 significant digits.
bool keepsAllDigits(QStringView text);

// The equality of a criterion without operators, as the conditional sum and the exact look-up
// apply it: equal numbers; a number and a text that reads as it; texts equal under case folding.
// The empty value matches nothing, and no character is an operator or a wildcard.
bool criteriaEqual(const Value &a, const Value &b);

} // namespace spreadsheet
