#pragma once

#include "spreadsheet/format/NumberFormats.h"

#include <QByteArray>
#include <QString>
#include <vector>

namespace spreadsheet {

namespace xlsx {
class Package;
}

// How the cells of a workbook look, by style index (a cell's index into the styles part's
// <cellXfs>): font, fill, alignment and number format. Read once per workbook; a look-up per cell
// is an index into a vector. Colours are 0xAARRGGBB with theme and palette colours resolved; 0
// stands for none (automatic).
class CellStyles
{
public:
    struct Font
    {
        QString name;
        double size = 0; // points; 0 when the file gives none
        bool bold = false;
        bool italic = false;
        bool underline = false;
        bool strikeOut = false;
        quint32 colour = 0;

        bool operator==(const Font &) const = default;
    };

    struct Fill
    {
        // The grey patterns by density; the hatched ones count as the grey of like density.
        enum class Pattern
        {
            None,
            Solid,
            Dark,
            Medium,
            Light,
            Gray125,
            Gray0625
        };
        Pattern pattern = Pattern::None;
        quint32 foreground = 0; // the pattern's colour; all of a solid fill
        quint32 background = 0;
    };

    enum class Horizontal
    {
        General, // by the kind of value
        Left,
        Centre,
        Right,
        Fill,
        Justify,
        CentreContinuous,
        Distributed
    };

    enum class Vertical
    {
        Bottom,
        Top,
        Centre,
        Justify,
        Distributed
    };

    struct Style
    {
        int font = 0; // index into fonts()
        int fill = 0; // index into fills()
        Horizontal horizontal = Horizontal::General;
        Vertical vertical = Vertical::Bottom;
        bool alignedVertically = false; // the file gives a vertical alignment
        bool wrap = false;
    };

    // One style, one font, no fill: a workbook without a styles part.
    CellStyles();

    // From the parts a read package keeps: styles, workbook, and the theme the styles' colours
    // may name; what is missing gives the defaults.
    static CellStyles read(const xlsx::Package *package);
    // From the bytes of those parts; any may be empty, and one that does not parse counts as
    // absent.
    static CellStyles parse(const QByteArray &styles, const QByteArray &workbook = {},
                            const QByteArray &theme = {});

    // Whether the workbook had styles of its own.
    bool fromFile() const { return m_fromFile; }
    int count() const { return int(m_styles.size()); }
    // A style index past the last counts as style 0.
    const Style &style(quint32 index) const;
    const Font &font(quint32 index) const { return m_fonts[std::size_t(style(index).font)]; }
    const Fill &fill(quint32 index) const { return m_fills[std::size_t(style(index).fill)]; }
    // The font of style 0, which the column widths are measured in.
    const Font &defaultFont() const { return font(0); }
    const NumberFormats &numberFormats() const { return m_numberFormats; }

    // Lightens (tint > 0) or darkens a colour as a theme colour's tint does, on its luminance.
    static quint32 tinted(quint32 argb, double tint);
    // The legacy colour palette of indexed colours, 0 to 63.
    static quint32 paletteColour(int index);

private:
    std::vector<Style> m_styles;
    std::vector<Font> m_fonts;
    std::vector<Fill> m_fills;
    NumberFormats m_numberFormats;
    bool m_fromFile = false;
};

} // namespace spreadsheet
