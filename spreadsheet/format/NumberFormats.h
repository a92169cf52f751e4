#pragma once

#include "spreadsheet/format/NumberFormat.h"

#include <QByteArray>
#include <QString>
#include <optional>
#include <vector>

namespace spreadsheet {

namespace xlsx {
class Package;
}

// The number formats of a workbook's cells: the code of each cell style (a cell's style index
// counts into the styles part's <cellXfs>), and whether its serial days count from 1904.
class NumberFormats
{
public:
    // Every style General, days from 1900: a workbook without a styles part.
    NumberFormats();

    // From the styles part the workbook's relationships name and the workbook part, both kept in
    // a read package; a package without them (or none) gives the defaults.
    static NumberFormats read(const xlsx::Package *package);
    // From the bytes of those two parts; either may be empty, and one that does not parse counts
    // as absent.
    static NumberFormats parse(const QByteArray &styles, const QByteArray &workbook);

    // The code of a built-in format id, empty for an id with no standard code.
    static QString builtIn(int id);

    QString format(quint32 styleIndex) const;
    QString text(double value, quint32 styleIndex) const;
    // As the grid shows it: dates laid out as their code says.
    QString displayText(double value, quint32 styleIndex) const;
    quint32 colour(double value, quint32 styleIndex) const;
    // A date or time cell as the user types it (DateEntry); empty for any other.
    QString entryText(double value, quint32 styleIndex) const;
    // What a date or time typed that way stores in a cell of the style; none when the style
    // shows no date or time, or the text is none.
    std::optional<double> entryValue(const QString &typed, quint32 styleIndex) const;
    NumberFormat::DateSystem dateSystem() const { return m_dateSystem; }

private:
    const NumberFormat &formatOf(quint32 styleIndex) const;

    std::vector<NumberFormat> m_formats; // each code once; the first is General
    std::vector<int> m_formatOfStyle;    // index into m_formats by style index
    NumberFormat::DateSystem m_dateSystem = NumberFormat::DateSystem::From1900;
};

} // namespace spreadsheet
