/*
 * Runs the worksheet functions SumIf and VLookup over a fixture sheet and checks the application's
 * workbook list. The fixture writes codes in column B and quantities in D from row 2, adds a code
 * stored as text, and puts a row at 500000 that only ranges reaching the sheet's last row see. The
 * parameterised SumIf cases sum whole columns, while the cell-criterion test stops at row 2000.
 * VLookup reads a second sheet of its own.
 */
#include "spreadsheet/base/Error.h"
#include "spreadsheet/book/Application.h"
#include "spreadsheet/book/Workbook.h"

#include "tests/support/CaseName.h"

#include <gtest/gtest.h>

using namespace spreadsheet;

namespace {

// Codes in B, quantities in D, as on a movements sheet.
class Functions : public testing::Test
{
protected:
    void SetUp() override
    {
        // Rows 2 to 12 in order. The edge cases are codes abc and ABC, a blank code with 100, the
        // literal codes <5 and A*, a code in Arabic-Indic digits, and quantities that are text or
        // empty.
        const char16_t *rows[][2] = {
            {u"1001", u"10"}, {u"1002", u"5"},     {u"1001", u"2.5"}, {u"abc", u"7"},
            {u"ABC", u"1"},   {u"1001", u"12abc"}, {u"", u"100"},     {u"<5", u"3"},
            {u"A*", u"4"},    {u"1001", u""},      {u"١٠٠١", u"1"},
        };
        int row = 2;
        for (const auto &r : rows) {
            sheet->Cells(row, u"b").setValue(QString::fromUtf16(r[0]));
            sheet->Cells(row, u"d").setValue(QString::fromUtf16(r[1]));
            ++row;
        }
        // A code stored as text, as another program may write it.
        sheet->Cells(row, u"b").setValue(Value::text(QStringLiteral("1001")));
        sheet->Cells(row, u"d").setValue(QStringLiteral("0.5"));
        // Far below, past any fixed bound.
        sheet->Cells(500000, u"b").setValue(QStringLiteral("1002"));
        sheet->Cells(500000, u"d").setValue(QStringLiteral("1"));
    }

    Workbook book;
    Worksheet *sheet = book.addWorksheet(QStringLiteral("m"));
    WorksheetFunction f;
};

struct SumCase
{
    Value criterion;
    double sum;
};

class SumIfCases : public Functions, public testing::WithParamInterface<SumCase>
{
};

TEST_P(SumIfCases, SumsMatchingRows)
{
    // Both ranges run to row 1048576, the sheet's last row, so the row at 500000 is included.
    const Range codes = sheet->Range(u"b2:b1048576");
    const Range amounts = sheet->Range(u"d2:d1048576");
    EXPECT_DOUBLE_EQ(f.SumIf(codes, GetParam().criterion, amounts), GetParam().sum);
}

// 1001 sums 10, 2.5, 1 from the Arabic-Indic code and 0.5 from the text code, whether the
// criterion is a number or text; 12abc and the empty quantity add nothing. 1002 is 5 plus 1 at row
// 500000. abc also matches ABC, giving 7 + 1. A* gives only its own row's 4, where a wildcard
// would add abc and ABC for 12. A, an empty criterion and 9999 match nothing.
INSTANTIATE_TEST_SUITE_P(
    Criteria, SumIfCases,
    testing::Values(SumCase{Value::number(1001), 10 + 2.5 + 1 + 0.5},
                    SumCase{Value::text(QStringLiteral("1001")), 10 + 2.5 + 1 + 0.5},
                    SumCase{Value::number(1002), 6}, SumCase{Value::text(QStringLiteral("abc")), 8},
                    SumCase{Value::text(QStringLiteral("<5")), 3},
                    SumCase{Value::text(QStringLiteral("A*")), 4},
                    SumCase{Value::text(QStringLiteral("A")), 0}, SumCase{Value(), 0},
                    SumCase{Value::number(9999), 0}),
    CaseName::by([](const SumCase &c) { return CaseName::label(c.criterion); }));

// k2 holds 1002, and within b2:b2000 the row at 500000 is left out, giving 5, not 6. Row 3 is that
// 1002 row, so an error in its quantity makes SumIf throw rather than skip the row.
TEST_F(Functions, SumIfTakesTheCriterionCellAndAnErrorInAMatchedRowFails)
{
    sheet->Range(u"k2").setValue(QStringLiteral("1002"));
    EXPECT_DOUBLE_EQ(
        f.SumIf(sheet->Range(u"b2:b2000"), sheet->Range(u"k2"), sheet->Range(u"d2:d2000")), 5);
    sheet->Cells(3, u"d").setValue(Value::error(QStringLiteral("#DIV/0!")));
    EXPECT_THROW(f.SumIf(sheet->Range(u"b2:b2000"), sheet->Range(u"k2"), sheet->Range(u"d2:d2000")),
                 RuntimeError);
}

// The codes are stored as text, and 1001 appears twice; the number 1001 must find the first, in
// row 3.
TEST_F(Functions, VLookupMatchesExactlyOrFails)
{
    Worksheet *items = book.addWorksheet(QStringLiteral("i"));
    items->Cells(2, u"b").setValue(QStringLiteral("1003"));
    items->Cells(2, u"c").setValue(QStringLiteral("ثالث"));
    items->Cells(3, u"b").setValue(QStringLiteral("1001"));
    items->Cells(3, u"c").setValue(QStringLiteral("أول"));
    items->Cells(4, u"b").setValue(QStringLiteral("1001"));
    items->Cells(4, u"c").setValue(QStringLiteral("مكرر"));
    const Range table = items->Range(u"b2:c1048576");
    EXPECT_EQ(f.VLookup(Value::number(1001), table, 2).toText(), QStringLiteral("أول"));
    EXPECT_EQ(f.VLookup(Value::text(QStringLiteral("1003")), table, 2).toText(),
              QStringLiteral("ثالث"));
    // A code not in the table, an empty value and 1000 all throw LookupFailed; none falls back to
    // a nearest row.
    for (const Value &missing : {Value::number(1002), Value(), Value::number(1000)}) {
        try {
            (void)f.VLookup(missing, table, 2);
            FAIL() << "found a row for a code not in the table";
        } catch (const RuntimeError &e) {
            EXPECT_EQ(e.code(), ErrorCode::LookupFailed);
        }
    }
}

// Opening a path that does not exist throws FileMissing. add takes the workbook, makes it active
// and links its sheets back to app. Worksheets counts from 1, so asking for the second of one
// sheet throws.
TEST(Application, OpensBindsAndReportsMissingFiles)
{
    Application app;
    try {
        app.Workbooks().Open(QStringLiteral("/nonexistent/zovil.dat"), 0, QStringLiteral("pw"));
        FAIL();
    } catch (const RuntimeError &e) {
        EXPECT_EQ(e.code(), ErrorCode::FileMissing);
    }
    auto book = std::make_unique<Workbook>();
    book->addWorksheet(QStringLiteral("one"));
    Workbook *active = app.Workbooks().add(std::move(book));
    EXPECT_EQ(app.ActiveWorkbook(), active);
    EXPECT_EQ(active->Worksheets(1)->Application(), &app);
    EXPECT_THROW(active->Worksheets(2), RuntimeError);
    EXPECT_EQ(Global(&app).Rows().Count(), 1048576);
}

} // namespace
