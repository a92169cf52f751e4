// The cell styles of a styles part: fonts, fills, alignments, with theme and palette colours
// resolved; every expected value is written by hand from the XML below.
#include "spreadsheet/format/CellStyles.h"

#include "tests/support/CaseName.h"

#include <gtest/gtest.h>

using spreadsheet::CellStyles;
using Pattern = CellStyles::Fill::Pattern;
using Horizontal = CellStyles::Horizontal;
using Vertical = CellStyles::Vertical;

namespace {

// The colour scheme lists dk1, lt1, dk2, lt2 and accent1 in that order. The expected colours below
// take theme index 1 to dk1's lastClr black and theme index 4 to accent1's 4F81BD.
constexpr const char *kTheme =
    R"(<a:theme xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main" name="Office">)"
    R"(<a:themeElements><a:clrScheme name="Office">)"
    R"(<a:dk1><a:sysClr val="windowText" lastClr="000000"/></a:dk1>)"
    R"(<a:lt1><a:sysClr val="window" lastClr="FFFFFF"/></a:lt1>)"
    R"(<a:dk2><a:srgbClr val="1F497D"/></a:dk2><a:lt2><a:srgbClr val="EEECE1"/></a:lt2>)"
    R"(<a:accent1><a:srgbClr val="4F81BD"/></a:accent1>)"
    R"(</a:clrScheme></a:themeElements></a:theme>)";

// Fonts, fills and xfs are numbered from 0 in document order. Style n below is the n-th xf, and
// its fontId and fillId pick a font and fill by that numbering.
constexpr const char *kCellStyles =
    R"(<styleSheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">)"
    R"(<numFmts count="1"><numFmt numFmtId="164" formatCode="dd/mm/yyyy"/></numFmts>)"
    R"(<fonts count="5">)"
    R"(<font><sz val="11"/><color theme="1"/><name val="Calibri"/></font>)"
    R"(<font><b/><i/><sz val="14"/><color rgb="FFC00000"/><name val="Arial"/></font>)"
    R"(<font><b val="0"/><u/><strike/><sz val="9"/><color theme="4" tint="0.39997558519241921"/>)"
    R"(<name val="Calibri"/></font>)"
    R"(<font><i val="false"/><sz val="10"/><color indexed="10"/><name val="Calibri"/></font>)"
    R"(<font><sz val="10"/><color auto="1"/><name val="Calibri"/></font>)"
    R"(</fonts><fills count="6">)"
    R"(<fill><patternFill patternType="none"/></fill><fill><patternFill patternType="gray125"/></fill>)"
    R"(<fill><patternFill patternType="solid"><fgColor rgb="FFFFFF00"/><bgColor indexed="64"/>)"
    R"(</patternFill></fill>)"
    R"(<fill><patternFill patternType="solid"><fgColor theme="4" tint="-0.249977111117893"/>)"
    R"(</patternFill></fill>)"
    R"(<fill><patternFill patternType="darkTrellis"><fgColor indexed="12"/></patternFill></fill>)"
    R"(<fill><gradientFill degree="90"><stop position="0"><color rgb="FF92D050"/></stop>)"
    R"(<stop position="1"><color rgb="FFFFFFFF"/></stop></gradientFill></fill>)"
    R"(</fills><cellXfs count="9">)"
    R"(<xf numFmtId="0" fontId="0" fillId="0"/>)"
    R"(<xf numFmtId="164" fontId="1" fillId="2" applyAlignment="1">)"
    R"(<alignment horizontal="center" vertical="top" wrapText="1"/></xf>)"
    R"(<xf numFmtId="0" fontId="2" fillId="3"><alignment horizontal="right"/></xf>)"
    R"(<xf numFmtId="0" fontId="3" fillId="4" applyAlignment="0"><alignment horizontal="left"/></xf>)"
    R"(<xf numFmtId="0" fontId="4" fillId="5" applyAlignment="true">)"
    R"(<alignment horizontal="general"/></xf>)"
    R"(<xf fontId="9" fillId="-1"><alignment horizontal="centerContinuous"/></xf>)"
    R"(<xf fillId="1"><alignment horizontal="justify"/></xf>)"
    R"(</cellXfs></styleSheet>)";

// One style index and what its font, pattern, fill foreground and alignment must resolve to.
// Vertical and wrap default to bottom and off, which is what an xf gets when its alignment is not
// applied or leaves them out.
struct StyleCase
{
    const char *name;
    quint32 style;
    CellStyles::Font font;
    Pattern pattern;
    quint32 fill;
    Horizontal horizontal;
    Vertical vertical = Vertical::Bottom;
    bool wrap = false;
};

class CellStylesRead : public testing::TestWithParam<StyleCase>
{
};

TEST_P(CellStylesRead, GivesTheStyleOfAnIndex)
{
    const StyleCase &c = GetParam();
    const CellStyles styles = CellStyles::parse(kCellStyles, {}, kTheme);
    // Fails early if kCellStyles was not read, since every case below would otherwise compare
    // against the fallback style.
    ASSERT_TRUE(styles.fromFile());
    EXPECT_EQ(styles.font(c.style), c.font);
    EXPECT_EQ(styles.fill(c.style).pattern, c.pattern);
    EXPECT_EQ(styles.fill(c.style).foreground, c.fill);
    EXPECT_EQ(styles.style(c.style).horizontal, c.horizontal);
    EXPECT_EQ(styles.style(c.style).vertical, c.vertical);
    EXPECT_EQ(styles.style(c.style).wrap, c.wrap);
}

using Font = CellStyles::Font;
// Traced from the XML: style 2's <b val="0"/> is not bold while bare <u/> and <strike/> are set,
// and its alignment applies without any applyAlignment attribute. Style 3's applyAlignment="0"
// drops its left alignment. Style 4's automatic colour gives 0 and its gradient reads as a solid
// fill of the first stop. Style 5's font 9 and fill -1 fall back to font 0 and no pattern, yet its
// alignment still applies. Style 40 lies past the last xf and looks like style 0.
INSTANTIATE_TEST_SUITE_P(
    Styles, CellStylesRead,
    testing::Values(
        StyleCase{"plainThemeText", 0, Font{"Calibri", 11, false, false, false, false, 0xFF000000},
                  Pattern::None, 0, Horizontal::General},
        StyleCase{"boldItalicRedOnYellowCentred", 1,
                  Font{"Arial", 14, true, true, false, false, 0xFFC00000}, Pattern::Solid,
                  0xFFFFFF00, Horizontal::Centre, Vertical::Top, true},
        StyleCase{"tintedThemeColours", 2, Font{"Calibri", 9, false, false, true, true, 0xFF95B3D7},
                  Pattern::Solid, 0xFF376092, Horizontal::Right},
        StyleCase{"alignmentThatDoesNotApply", 3,
                  Font{"Calibri", 10, false, false, false, false, 0xFFFF0000}, Pattern::Dark,
                  0xFF0000FF, Horizontal::General},
        StyleCase{"automaticColourAndGradient", 4,
                  Font{"Calibri", 10, false, false, false, false, 0}, Pattern::Solid, 0xFF92D050,
                  Horizontal::General},
        StyleCase{"indexesOutOfRange", 5,
                  Font{"Calibri", 11, false, false, false, false, 0xFF000000}, Pattern::None, 0,
                  Horizontal::CentreContinuous},
        StyleCase{"greyPattern", 6, Font{"Calibri", 11, false, false, false, false, 0xFF000000},
                  Pattern::Gray125, 0, Horizontal::Justify},
        StyleCase{"pastTheLastStyle", 40,
                  Font{"Calibri", 11, false, false, false, false, 0xFF000000}, Pattern::None, 0,
                  Horizontal::General}),
    [](const testing::TestParamInfo<StyleCase> &tested) { return std::string(tested.param.name); });

TEST(CellStylesRead, WithoutStylesEverythingIsDefault)
{
    // Both an empty part and one cut off after <fonts> fall back to the single default style. Any
    // index, here 3, then gets the default font and no fill pattern.
    for (const char *bytes : {"", "<styleSheet><fonts>"}) {
        const CellStyles styles = CellStyles::parse(bytes);
        EXPECT_FALSE(styles.fromFile());
        EXPECT_EQ(styles.count(), 1);
        EXPECT_EQ(styles.font(3), Font());
        EXPECT_EQ(styles.fill(3).pattern, Pattern::None);
    }
}

TEST(CellStylesRead, KeepsTheNumberFormats)
{
    const CellStyles styles = CellStyles::parse(kCellStyles);
    // Style index 1 is the xf with numFmtId 164, so format(1) gives that custom code rather than a
    // built-in one.
    EXPECT_EQ(styles.numberFormats().format(1), QStringLiteral("dd/mm/yyyy"));
    // No workbook part is given, so the 1900 system applies: serial 46023 is 1 January 2026, laid
    // out day first as the code says.
    EXPECT_EQ(styles.numberFormats().displayText(46023, 1), QStringLiteral("01/01/2026"));
}

// An ARGB colour, a tint, and the ARGB colour tinting must give; alpha stays FF in every case.
struct TintCase
{
    quint32 colour;
    double tint;
    quint32 tinted;
};

class CellStylesTint : public testing::TestWithParam<TintCase>
{
};

TEST_P(CellStylesTint, MovesTheLuminance)
{
    const TintCase &c = GetParam();
    // tinted() is static and needs no parsed styles. Black at 0.5 moves its luminance half way to
    // white, giving 0x80 in each channel. White at -0.5 keeps half its luminance, the same grey.
    EXPECT_EQ(CellStyles::tinted(c.colour, c.tint), c.tinted);
}

// Two of the shades a spreadsheet's colour picker offers for the accent 4F81BD (lighter 40%,
// darker 25%), and the middle grey from black and from white.
INSTANTIATE_TEST_SUITE_P(Shades, CellStylesTint,
                         testing::Values(TintCase{0xFF4F81BD, 0.3999755851924192, 0xFF95B3D7},
                                         TintCase{0xFF4F81BD, -0.249977111117893, 0xFF376092},
                                         TintCase{0xFF000000, 0.5, 0xFF808080},
                                         TintCase{0xFFFFFFFF, -0.5, 0xFF808080}),
                         CaseName::by([](const TintCase &c) {
                             // Names a case by the colour in upper-case hex and the tint to two
                             // decimals, e.g. FF4F81BD by 0.40.
                             return QStringLiteral("%1 by %2")
                                 .arg(QString::number(c.colour, 16).toUpper(),
                                      QString::number(c.tint, 'f', 2));
                         }));

} // namespace
