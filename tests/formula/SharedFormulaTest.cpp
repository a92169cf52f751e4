#include "spreadsheet/formula/SharedFormula.h"

#include "tests/support/CaseName.h"

#include <gtest/gtest.h>

using namespace spreadsheet;
using namespace spreadsheet::formula;

namespace {

struct ShiftCase
{
    const char *anchorText; // UTF-8
    const char *anchor;
    const char *cell;
    const char *expected; // UTF-8
};

class SharedFormulas : public testing::TestWithParam<ShiftCase>
{
};

TEST_P(SharedFormulas, Shift)
{
    const ShiftCase &c = GetParam();
    const auto text = sharedFormulaText(QString::fromUtf8(c.anchorText),
                                        *parseCellAddress(QString::fromLatin1(c.anchor)),
                                        *parseCellAddress(QString::fromLatin1(c.cell)));
    ASSERT_TRUE(text.ok()) << c.anchorText;
    EXPECT_EQ(text.value(), QString::fromUtf8(c.expected)) << c.anchorText << " to " << c.cell;
}

const ShiftCase kShifts[] = {
    {"B2*C2+$A$1", "D2", "D2", "B2*C2+$A$1"},
    {"B2*C2+$A$1", "D2", "D5", "B5*C5+$A$1"},
    {"SUM($B$2:B2)", "D2", "D400", "SUM($B$2:B400)"},
    {"A$1+$A1", "C3", "E6", "C$1+$A4"},
    {"Sheet1!A1+'الحركة'!B:B", "D2", "E3", "Sheet1!B2+'الحركة'!C:C"},
    {"SUMIF('الحركة'!$B:$B,A2,'الحركة'!C:C)", "D2", "D9", "SUMIF('الحركة'!$B:$B,A9,'الحركة'!C:C)"},
    {"B:B", "B1", "C5", "C:C"},
    {"2:2", "A2", "B3", "3:3"},
    {"$2:2", "A2", "A4", "$2:4"},
    {"A1", "B2", "A2", "#REF!"},
    {"SUM(A1:B2)", "B2", "A2", "SUM(#REF!)"},
    {"XFD1", "A1", "B1", "#REF!"},
    {"A1048576", "A1", "A2", "#REF!"},
    {"IF(A2>0,\"x\"\"y\",B2)", "C2", "C3", "IF(A3>0,\"x\"\"y\",B3)"},
    {"_xlfn.CONCAT(A2,B2)", "C2", "C4", "_xlfn.CONCAT(A4,B4)"},
};

INSTANTIATE_TEST_SUITE_P(Shared, SharedFormulas, testing::ValuesIn(kShifts),
                         CaseName::by([](const ShiftCase &c) {
                             return QStringLiteral("%1 from %2 to %3")
                                 .arg(QString::fromUtf8(c.anchorText), QLatin1String(c.anchor),
                                      QLatin1String(c.cell));
                         }));

TEST(Shared, BadAnchorFormulaRefused)
{
    const auto text = sharedFormulaText(u"SUM(", CellRef{1, 1}, CellRef{2, 1});
    ASSERT_FALSE(text.ok());
    EXPECT_EQ(text.error().code, ErrorCode::BadFormula);
}

} // namespace
