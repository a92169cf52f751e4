// A worksheet's layout read from what a package keeps of its part (the XML around the cell data
// and the rows' attributes), and the conversion of widths to pixels; expected values are written
// by hand from the XML below.
#include "spreadsheet/format/SheetLook.h"

#include "tests/support/CaseName.h"

#include <gtest/gtest.h>

using spreadsheet::RangeRef;
using spreadsheet::SheetLook;
using spreadsheet::xlsx::Package;

namespace {

// A frozen pane of 2 columns and 3 rows, a default width of 12.5 and a default height of 15. The
// column runs are listed out of order, and the last run gives only a style, with no width.
constexpr const char *kHead =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    R"(<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">)"
    R"(<dimension ref="A1:H40"/><sheetViews><sheetView rightToLeft="1" workbookViewId="0">)"
    R"(<pane xSplit="2" ySplit="3" topLeftCell="C4" activePane="bottomRight" state="frozen"/>)"
    R"(</sheetView></sheetViews>)"
    R"(<sheetFormatPr baseColWidth="10" defaultColWidth="12.5" defaultRowHeight="15"/>)"
    R"(<cols><col min="4" max="6" width="0" hidden="1" customWidth="1"/>)"
    R"(<col min="1" max="1" width="25.7109375" customWidth="1"/>)"
    R"(<col min="8" max="16384" style="7"/></cols>)";
// Three merges, one of them the single cell G5.
constexpr const char *kTail =
    R"(<mergeCells count="3"><mergeCell ref="A1:E1"/><mergeCell ref="B10:C11"/>)"
    R"(<mergeCell ref="G5"/></mergeCells><pageMargins left="0.7" right="0.7" top="0.75")"
    R"( bottom="0.75" header="0.3" footer="0.3"/></worksheet>)";

// Builds the stored part from the head and tail text plus {row, attribute text} pairs.
Package::Sheet record(const char *head, const char *tail, std::vector<Package::RowFormat> rows)
{
    Package::Sheet s;
    s.head = head;
    s.tail = tail;
    s.rowFormats = std::move(rows);
    return s;
}

TEST(SheetLookRead, ReadsTheSheetsLayout)
{
    // The height equals the default of 15, so rows 2 and 3 are dropped on read.
    const QByteArray alike = R"( ht="15" customHeight="1" x14ac:dyDescent="0.25")";
    // Row 6 quotes its height with apostrophes. Row 7 has a style without customFormat. So only
    // rows 1, 5 and 6 are kept.
    const SheetLook look = SheetLook::read(record(kHead, kTail,
                                                  {{1, R"( ht="30" customHeight="1")"},
                                                   {2, alike},
                                                   {3, alike},
                                                   {5, R"( hidden="1")"},
                                                   {6, R"( s="4" customFormat="1" ht='22.5')"},
                                                   {7, R"( s="5")"}}));
    EXPECT_TRUE(look.fromFile());
    EXPECT_EQ(look.defaultColumnWidth(), 12.5);
    EXPECT_EQ(look.baseColumnWidth(), 10);
    EXPECT_EQ(look.defaultRowHeight(), 15);
    EXPECT_EQ(look.frozenRows(), 3);
    EXPECT_EQ(look.frozenColumns(), 2);

    // Columns come back sorted by first column, not in the file's order.
    ASSERT_EQ(look.columns().size(), 3u);
    EXPECT_EQ(look.columns()[0].first, 1);
    EXPECT_EQ(look.columns()[0].width, 25.7109375);
    EXPECT_FALSE(look.columns()[0].hidden);
    EXPECT_EQ(look.columns()[1].first, 4);
    EXPECT_EQ(look.columns()[1].last, 6);
    EXPECT_TRUE(look.columns()[1].hidden);
    // -1 marks a run that gives no width.
    EXPECT_EQ(look.columns()[2].width, -1);
    EXPECT_EQ(look.columns()[2].last, 16384);

    // Rows of the default height say nothing; a style without customFormat does not count.
    ASSERT_EQ(look.rows().size(), 3u);
    EXPECT_EQ(look.rows()[0].row, 1);
    EXPECT_EQ(look.rows()[0].height, 30);
    EXPECT_EQ(look.rows()[1].row, 5);
    EXPECT_TRUE(look.rows()[1].hidden);
    // A hidden row without an ht attribute reports height -1.
    EXPECT_EQ(look.rows()[1].height, -1);
    EXPECT_EQ(look.rows()[2].row, 6);
    EXPECT_EQ(look.rows()[2].height, 22.5);
    EXPECT_TRUE(look.rows()[2].styled);

    // A merge of one cell is no merge.
    const std::vector<RangeRef> merges{{{1, 1}, {1, 5}}, {{10, 2}, {11, 3}}};
    // A1:E1 becomes {{1,1},{1,5}}, each corner row then column.
    EXPECT_EQ(look.merges(), merges);
}

struct EmptyCellCase
{
    int row;
    int column;
    quint32 style;
};

class SheetLookEmptyCells : public testing::TestWithParam<EmptyCellCase>
{
};

TEST_P(SheetLookEmptyCells, TakeTheirRowsOrColumnsStyle)
{
    // Row 6 has style 4 with customFormat, and row 7 has style 5 without it. The head gives
    // columns 8 to 16384 style 7.
    const SheetLook look = SheetLook::read(
        record(kHead, kTail, {{6, R"( s="4" customFormat="1")"}, {7, R"( s="5")"}}));
    const EmptyCellCase &c = GetParam();
    // A custom row style wins over the column style, so row 6 column 9 gives 4. Row 7's style is
    // ignored, so column 9 gives 7 and column 1 gives 0. Column 7 is outside every styled run and
    // gives 0.
    EXPECT_EQ(look.emptyCellStyle(c.row, c.column), c.style);
}

INSTANTIATE_TEST_SUITE_P(Cells, SheetLookEmptyCells,
                         testing::Values(EmptyCellCase{6, 1, 4}, EmptyCellCase{6, 9, 4},
                                         EmptyCellCase{7, 9, 7}, EmptyCellCase{7, 1, 0},
                                         EmptyCellCase{100, 8, 7}, EmptyCellCase{100, 16384, 7},
                                         EmptyCellCase{100, 7, 0}),
                         CaseName::by([](const EmptyCellCase &c) {
                             return QStringLiteral("row %1 column %2").arg(c.row).arg(c.column);
                         }));

struct PlainCase
{
    const char *name;
    const char *head;
    const char *tail;
};

class SheetLookPlain : public testing::TestWithParam<PlainCase>
{
};

TEST_P(SheetLookPlain, HasTheDefaults)
{
    const PlainCase &c = GetParam();
    // The cases are a bare part, an x:-prefixed part whose pane is split but not frozen, and a
    // truncated head. All still read as fromFile with nothing frozen and no columns or merges.
    const SheetLook look = SheetLook::read(record(c.head, c.tail, {}));
    EXPECT_TRUE(look.fromFile());
    EXPECT_EQ(look.defaultColumnWidth(), -1);
    EXPECT_EQ(look.baseColumnWidth(), SheetLook::kBaseColumnWidth);
    EXPECT_EQ(look.defaultRowHeight(), -1);
    EXPECT_EQ(look.frozenRows(), 0);
    EXPECT_EQ(look.frozenColumns(), 0);
    EXPECT_TRUE(look.columns().empty());
    EXPECT_TRUE(look.merges().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Parts, SheetLookPlain,
    testing::Values(
        PlainCase{
            "bare",
            R"(<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">)",
            "</worksheet>"},
        PlainCase{
            "splitNotFrozen",
            R"(<x:worksheet xmlns:x="http://schemas.openxmlformats.org/spreadsheetml/2006/main">)"
            R"(<x:sheetViews><x:sheetView workbookViewId="0"><x:pane xSplit="2000" ySplit="1500"/>)"
            R"(</x:sheetView></x:sheetViews>)",
            "</x:worksheet>"},
        PlainCase{"damaged", "<worksheet><cols><col", ""}),
    [](const testing::TestParamInfo<PlainCase> &tested) { return std::string(tested.param.name); });

struct PixelCase
{
    // Width in characters, the pixel width of one digit in the font, and the expected pixels.
    double width;
    int digit;
    int pixels;
};

class SheetLookPixels : public testing::TestWithParam<PixelCase>
{
};

TEST_P(SheetLookPixels, ConvertsCharactersToPixels)
{
    const PixelCase &c = GetParam();
    // Width 0 gives 0 pixels. 9.140625 gives 64 with 7-pixel digits and 73 with 8-pixel digits.
    EXPECT_EQ(SheetLook::columnPixels(c.width, c.digit), c.pixels);
}

// The widths a spreadsheet program writes for columns of 64, 100 and 145 pixels in Calibri 11
// (digits 7 pixels wide), and in a font with 8-pixel digits.
INSTANTIATE_TEST_SUITE_P(
    Widths, SheetLookPixels,
    testing::Values(PixelCase{9.140625, 7, 64}, PixelCase{14.2890625, 7, 100},
                    PixelCase{20.7109375, 7, 145}, PixelCase{0, 7, 0}, PixelCase{9.140625, 8, 73}),
    CaseName::by([](const PixelCase &c) {
        return QStringLiteral("width %1 digit %2").arg(CaseName::label(c.width)).arg(c.digit);
    }));

TEST(SheetLookPixels, DefaultWidthFromTheBaseWidth)
{
    // Each expectation equals base × (digit + 1), for example 8 × (7 + 1) = 64 and 8 × (8 + 1) =
    // 72.
    EXPECT_EQ(SheetLook::baseColumnPixels(8, 7), 64);
    EXPECT_EQ(SheetLook::baseColumnPixels(10, 7), 80);
    EXPECT_EQ(SheetLook::baseColumnPixels(8, 8), 72);
}

} // namespace
