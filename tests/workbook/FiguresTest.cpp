/*
 * Checks the stock figures the window shows: the number read from the start of a cell's text, the
 * balance after a movement as current plus incoming minus outgoing, the current balance and name
 * of the selected item, and the row where each table's next entry goes. The parameterized suites
 * pass fixed texts straight to the static readers. The fixture tests first write rows with
 * StockFixture's move and item helpers, pick a code with select, and then read the figures from
 * m_session. Overflow, and a table filled down to the sheet's last row, must come out as errors,
 * not as values.
 */
#include "StockFixture.h"

#include "spreadsheet/base/Error.h"
#include "workbook/ItemFigures.h"
#include "workbook/StockError.h"
#include "workbook/StockTables.h"

#include "tests/support/CaseName.h"

#include <functional>

using spreadsheet::ErrorCode;
using spreadsheet::RuntimeError;

namespace {

// One input text and the number leadingNumber must read from its start; a text with no leading
// number reads as 0.
struct LeadingCase
{
    const char16_t *text;
    double value;
};

class LeadingNumber : public testing::TestWithParam<LeadingCase>
{
};

TEST_P(LeadingNumber, ReadsTheNumberAtTheStart)
{
    EXPECT_DOUBLE_EQ(ItemFigures::leadingNumber(QString::fromUtf16(GetParam().text)),
                     GetParam().value);
}

// The cases pin the reader's rules: reading stops at the first character that cannot continue a
// number ("1.2.3" gives 1.2, "3,5" gives 3), and an exponent with no digits is dropped ("1e" gives
// 1). Leading spaces and tabs are skipped, but a space after the sign is not ("- 5" gives 0).
// Arabic-Indic and extended Arabic-Indic digits, and the Arabic decimal separator, count as their
// Western forms.
INSTANTIATE_TEST_SUITE_P(
    Texts, LeadingNumber,
    testing::Values(LeadingCase{u"12", 12}, LeadingCase{u"12abc", 12}, LeadingCase{u"-3.5", -3.5},
                    LeadingCase{u"1e3", 1000}, LeadingCase{u"1e", 1}, LeadingCase{u"2E+2x", 200},
                    LeadingCase{u"abc", 0}, LeadingCase{u"", 0}, LeadingCase{u"3,5", 3},
                    LeadingCase{u"1.2.3", 1.2}, LeadingCase{u"\u0661\u0665", 15},
                    LeadingCase{u" 5", 5}, LeadingCase{u"\t-2x", -2},
                    LeadingCase{u"\u0662\u066B\u0665", 2.5}, LeadingCase{u"\u06F3.5 kg", 3.5},
                    LeadingCase{u"- 5", 0}, LeadingCase{u"+.5", 0.5}, LeadingCase{u"-", 0}),
    CaseName::by([](const LeadingCase &c) {
        // Names each case by its spelled-out text, since raw texts such as the empty string or "-"
        // cannot serve as gtest test names.
        return CaseName::spelled(QString::fromUtf16(c.text));
    }));

// What a cell stores as a number counts as that number in the balance after: one reader serves
// both.
TEST_P(LeadingNumber, AgreesWithTypedInput)
{
    const QString text = QString::fromUtf16(GetParam().text);
    const spreadsheet::Value stored = spreadsheet::Value::fromTyped(text);
    // Only texts that typed input stores as a number are compared; for the rest, such as "12abc",
    // the cell holds text and leadingNumber alone decides.
    if (stored.isNumber()) {
        EXPECT_EQ(ItemFigures::leadingNumber(text), stored.asNumber());
    }
}

struct AfterCase
{
    // The three box texts passed to balanceAfter, and the text it must return.
    const char16_t *incoming, *outgoing, *current, *after;
};

class BalanceAfter : public testing::TestWithParam<AfterCase>
{
};

TEST_P(BalanceAfter, IsCurrentPlusIncomingMinusOutgoing)
{
    const AfterCase &c = GetParam();
    EXPECT_EQ(ItemFigures::balanceAfter(QString::fromUtf16(c.incoming),
                                        QString::fromUtf16(c.outgoing),
                                        QString::fromUtf16(c.current)),
              QString::fromUtf16(c.after));
}

// Empty boxes read as 0, so all-empty gives "0". The sum 0.1 plus 0.2 must print as "0.3", not as
// the double 0.30000000000000004. With current -2.5 and 10 out, the result is -2.5 - 10 = -12.5.
INSTANTIATE_TEST_SUITE_P(
    Boxes, BalanceAfter,
    testing::Values(AfterCase{u"5", u"2", u"6", u"9"}, AfterCase{u"", u"", u"", u"0"},
                    AfterCase{u"12abc", u"", u"", u"12"}, AfterCase{u"0.1", u"", u"0.2", u"0.3"},
                    AfterCase{u"", u"10", u"-2.5", u"-12.5"}),
    CaseName::by([](const AfterCase &c) {
        return QStringLiteral("in %1 out %2 balance %3")
            .arg(QString::fromUtf16(c.incoming), QString::fromUtf16(c.outgoing),
                 QString::fromUtf16(c.current));
    }));

TEST(BalanceAfterOverflow, IsAnError)
{
    // Each triple goes past the double range: 1e308 + 1e308, a text already beyond the largest
    // double, and 1e308 minus -1e308. Each must throw Overflow rather than return a value.
    for (const auto &[in, out, cur] :
         {std::tuple{"1e308", "", "1e308"}, std::tuple{"1e400", "", ""},
          std::tuple{"", "-1e308", "1e308"}}) {
        try {
            (void)ItemFigures::balanceAfter(QString::fromLatin1(in), QString::fromLatin1(out),
                                            QString::fromLatin1(cur));
            // Reached only when no exception came; FAIL ends the test and names the triple.
            FAIL() << in;
        } catch (const RuntimeError &e) {
            EXPECT_EQ(e.code(), ErrorCode::Overflow);
        }
    }
}

using Figures = StockFixture;

// Row 1 is left to the header, and the row at 30000 shows the sum reaches far below the filled
// block. For 1001 the balance is 10 - 4 + 100 - 1 = 105; "5 boxes" is left out because the cell
// holds text. Unknown and empty codes give "0".
TEST_F(Figures, CurrentBalanceCoversTheWholeTable)
{
    move(2, QStringLiteral("1001"), QStringLiteral("10"), QString());
    move(3, QStringLiteral("1002"), QStringLiteral("99"), QString());
    move(4, QStringLiteral("1001"), QString(), QStringLiteral("4"));
    move(5, QStringLiteral("1001"), QStringLiteral("5 boxes"), QString()); // text adds nothing
    move(30000, QStringLiteral("1001"), QStringLiteral("100"), QStringLiteral("1"));
    struct
    {
        const char *code;
        const char *balance;
    } cases[] = {{"1001", "105"}, {"1002", "99"}, {"7777", "0"}, {"", "0"}};
    for (const auto &c : cases) {
        select(QString::fromLatin1(c.code));
        EXPECT_EQ(ItemFigures::currentBalance(m_session), QString::fromLatin1(c.balance)) << c.code;
    }
}

TEST_F(Figures, NameLookupIsExact)
{
    // Rows far apart (2, 3, 5000) show the lookup covers the whole items table, and "ABC" finding
    // "abc" shows letter case is ignored. "1001" sorts between 1000 and 1002, yet it must fail
    // with RuntimeError instead of taking a neighbour's name.
    item(2, QStringLiteral("1000"), QStringLiteral("أول"));
    item(3, QStringLiteral("1002"), QStringLiteral("ثان"));
    item(5000, QStringLiteral("abc"), QStringLiteral("بعيد"));
    select(QStringLiteral("1002"));
    EXPECT_EQ(ItemFigures::itemName(m_session), QStringLiteral("ثان"));
    select(QStringLiteral("ABC"));
    EXPECT_EQ(ItemFigures::itemName(m_session), QStringLiteral("بعيد"));
    select(QStringLiteral("1001")); // between two codes: no neighbour's name
    EXPECT_THROW(ItemFigures::itemName(m_session), RuntimeError);
}

TEST_F(Figures, NextFreeRowLiesBelowAnythingInTheTable)
{
    // Empty tables start at row 2, and a header in row 1 leaves that unchanged.
    EXPECT_EQ(StockTables::nextFreeMovementRow(*m_session.movementsSheet()), 2);
    EXPECT_EQ(StockTables::nextFreeItemRow(*m_session.itemsSheet()), 2);
    m_session.movementsSheet()->Range(u"a1").setValue(QStringLiteral("التاريخ"));
    m_session.itemsSheet()->Range(u"b1").setValue(QStringLiteral("كود"));
    EXPECT_EQ(StockTables::nextFreeMovementRow(*m_session.movementsSheet()), 2);
    EXPECT_EQ(StockTables::nextFreeItemRow(*m_session.itemsSheet()), 2);
    move(2, QStringLiteral("1"), QStringLiteral("1"), QString());
    m_session.movementsSheet()->Range(u"f9").setValue(QStringLiteral("5")); // only F filled
    m_session.movementsSheet()->Range(u"a2").setValue(QString());           // date emptied
    // The last row with anything in it decides: F9 alone lifts the answer to 10, and emptying A2
    // opens no gap to reuse.
    EXPECT_EQ(StockTables::nextFreeMovementRow(*m_session.movementsSheet()), 10);
    item(4, QString(), QStringLiteral("اسم بلا كود"));
    // An item row with a name but no code still counts as used, so the next row is 5.
    EXPECT_EQ(StockTables::nextFreeItemRow(*m_session.itemsSheet()), 5);
}

TEST_F(Figures, FullTableRefuses)
{
    // 1048576 is the last row of a sheet; a value there leaves no free row below it.
    m_session.movementsSheet()->Range(u"c1048576").setValue(QStringLiteral("x"));
    m_session.itemsSheet()->Range(u"b1048576").setValue(QStringLiteral("x"));
    // Both readers run through one loop, and each must throw a RuntimeError whose error is
    // StockError::TableFull.
    const std::function<int()> nextRows[] = {
        [&] { return StockTables::nextFreeMovementRow(*m_session.movementsSheet()); },
        [&] { return StockTables::nextFreeItemRow(*m_session.itemsSheet()); }};
    for (const auto &next : nextRows) {
        try {
            (void)next();
            FAIL();
        } catch (const RuntimeError &e) {
            EXPECT_TRUE(isStockError(e.error(), StockError::TableFull));
        }
    }
}

} // namespace
