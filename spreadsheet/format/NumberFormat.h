#pragma once

#include <QByteArray>
#include <QString>
#include <optional>
#include <vector>

namespace spreadsheet {

// A cell's number format code ("#,##0.00;[Red]-#,##0.00", "0%", "yyyy-mm-dd") and the text it
// makes of a number. text() is for what is read elsewhere: dates and times come out in ISO form
// (2026-01-01, 13:45:00, 2026-01-01T13:45:00) whatever order and names the code gives them, so
// that it does not depend on a locale. displayText() is what the grid shows: dates and times laid
// out as the code says, with English month and day names. Conditions are ignored; fractions
// ("# ?/?") print as General.
class NumberFormat
{
public:
    // Serial day 0 is 1900-01-00 (with the fictitious 1900-02-29 as day 60) or 1904-01-01.
    enum class DateSystem
    {
        From1900,
        From1904
    };

    explicit NumberFormat(const QString &code = QStringLiteral("General"));

    const QString &code() const { return m_code; }
    // A date or time before day 0 or after 9999-12-31, where a spreadsheet shows only hashes,
    // prints as General.
    QString text(double value, DateSystem system = DateSystem::From1900) const;
    QString displayText(double value, DateSystem system = DateSystem::From1900) const;
    // The colour the section for the number names ([Red]), as 0xAARRGGBB; 0 for none.
    quint32 colour(double value) const;

    // How a cell of a date or time code is typed (see DateEntry): the day, month and year in the
    // code's order ("dMy"; "yMd" when the code lacks one of them) with the separator the code puts
    // after the first of them, and whether the clock shows seconds.
    struct Entry
    {
        bool date = false;
        bool time = false;
        bool seconds = false;
        QByteArray order = "yMd";
        QChar separator = u'-';
        // 1 where the code writes the day or month without a leading zero (d/m/yyyy)
        int dayDigits = 2;
        int monthDigits = 2;
    };
    // None for a code that shows no date or time; elapsed time ([h]:mm) is typed as a number.
    std::optional<Entry> entry() const;

private:
    struct Token
    {
        enum class Kind
        {
            Literal,
            Digit,    // 0 # ? of the integer, fraction or exponent part
            Point,    // the decimal point
            Exponent, // E+ or E-
            General,
            Text,     // @
            DateTime, // a date or time field, or AM/PM
        };
        enum class Part
        {
            Integer,
            Fraction,
            Exponent
        };
        Kind kind = Kind::Literal;
        QString text;         // a literal; the letter and sign of an exponent
        char placeholder = 0; // of a digit
        Part part = Part::Integer;
        // Of a date or time field: y, M (month), d, h, m (minute), s; H, N, S elapsed hours,
        // minutes, seconds; a for AM/PM and A/P. Its text is the field as written.
        char unit = 0;
    };

    struct Section
    {
        std::vector<Token> tokens;
        int percent = 0;   // each % multiplies by 100
        int thousands = 0; // each comma after the digits divides by 1000
        bool grouping = false;
        bool fraction = false;
        bool text = false;
        // A date or time section: which halves it shows; elapsed time ([h]) counts whole hours.
        bool date = false;
        bool time = false;
        bool elapsed = false;
        quint32 colour = 0;

        bool isDateTime() const { return date || time || elapsed; }
    };

    static Section parseSection(const QString &code);
    static QString numberText(const Section &section, double magnitude);
    static QString dateTimeText(const Section &section, double value, DateSystem system);
    static QString dateTimeLayout(const Section &section, double value, DateSystem system);
    const Section *sectionFor(double value, bool &minus) const;
    QString render(double value, DateSystem system, bool laidOut) const;

    QString m_code;
    std::vector<Section> m_sections; // positive, negative, zero; a text section is left out
};

} // namespace spreadsheet
