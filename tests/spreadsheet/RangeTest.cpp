/*
 * Checks how address text becomes RangeRef corners, how a worksheet answers Range, Cells and
 * End(xlUp), and how defined-name formulas name a sheet and follow it through a package round
 * trip. Each parameterised suite runs one test body over a table of cases. The SheetTest fixture
 * gives each of its tests a fresh workbook with one sheet named "s". Parsed corners come back as
 * top-left then bottom-right, each written as {row, column}.
 */
#include "spreadsheet/base/Error.h"
#include "spreadsheet/book/Workbook.h"

#include "tests/support/CaseName.h"

#include <gtest/gtest.h>

using namespace spreadsheet;

namespace {

// One parse case. When valid is false, ref stays default and is never compared.
struct AddressCase
{
    const char *address;
    bool valid;
    // "k2" is row 2, column 11. "b2:b1" comes back with the smaller row first.
    RangeRef ref;
};

class Addresses : public testing::TestWithParam<AddressCase>
{
};

TEST_P(Addresses, Parse)
{
    const AddressCase &c = GetParam();
    // fromLatin1 turns each UTF-8 byte of the Arabic case into its own Latin-1 character, so that
    // case checks that letters outside A to Z are refused.
    const auto ref = parseRangeAddress(QString::fromLatin1(c.address));
    // ASSERT ends the test before an empty optional could be dereferenced.
    ASSERT_EQ(ref.has_value(), c.valid) << c.address;
    if (c.valid) {
        EXPECT_EQ(*ref, c.ref) << c.address;
    }
}

// Invalid cases step one past the last column or row, use row 0, or break the syntax with a
// leading digit, a dangling colon, a blank or a non-Latin letter.
INSTANTIATE_TEST_SUITE_P(
    Ranges, Addresses,
    testing::Values(AddressCase{"k2", true, {{2, 11}, {2, 11}}},
                    AddressCase{"B2:C2000", true, {{2, 2}, {2000, 3}}},
                    AddressCase{"b2:b1", true, {{1, 2}, {2, 2}}},
                    AddressCase{"c5:a1", true, {{1, 1}, {5, 3}}},
                    AddressCase{"$A$1", true, {{1, 1}, {1, 1}}},
                    AddressCase{"XFD1048576", true, {{1048576, 16384}, {1048576, 16384}}},
                    AddressCase{"XFE1", false, {}}, AddressCase{"a0", false, {}},
                    AddressCase{"a1048577", false, {}}, AddressCase{"", false, {}},
                    AddressCase{"1a", false, {}}, AddressCase{"a1:", false, {}},
                    AddressCase{"a 1", false, {}}, AddressCase{"ب2", false, {}}),
    CaseName::by([](const AddressCase &c) {
        // The address is decoded as UTF-8 here, so the Arabic case keeps its spelling in the test
        // name.
        return CaseName::spelled(QString::fromUtf8(c.address));
    }));

class SheetTest : public testing::Test
{
protected:
    Workbook book;
    // Members are built in declaration order, so this works only while it stays below book.
    Worksheet *sheet = book.addWorksheet(QStringLiteral("s"));
};

TEST_F(SheetTest, BadAddressThrows)
{
    // "zz" has no row, and row 0 comes before the first row. Cells takes only a column letter, so
    // a full address such as "b2" throws.
    EXPECT_THROW(sheet->Range(u"zz"), RuntimeError);
    EXPECT_THROW(sheet->Cells(0, u"b"), RuntimeError);
    EXPECT_THROW(sheet->Cells(2, u"b2"), RuntimeError);
}

struct EndCase
{
    const char *name;
    std::vector<int> filledRows; // in column B
    // The row that End(xlUp) starts from in column B. expected is the row it lands on.
    int from;
    int expected;
};

class EndUp : public testing::TestWithParam<EndCase>
{
};

TEST_P(EndUp, FindsLastFilledAbove)
{
    const EndCase &c = GetParam();
    Workbook book;
    Worksheet *sheet = book.addWorksheet(QStringLiteral("s"));
    for (int r : c.filledRows)
        sheet->Cells(r, u"b").setValue(QStringLiteral("x"));
    // From an empty cell, End(xlUp) stops at the nearest filled cell above, or at row 1 if there
    // is none. From a filled cell under a filled one, it goes to the top of that block: 8 in 5..8
    // gives 5. From a filled cell with a gap above, it jumps over the gap: 8 with 2 filled gives
    // 2.
    EXPECT_EQ(sheet->Cells(c.from, u"b").End(xlUp).Row(), c.expected) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Columns, EndUp,
    testing::Values(EndCase{"empty column", {}, 1048576, 1}, EndCase{"only heading", {1}, 20000, 1},
                    EndCase{"gaps", {2, 3, 7, 100}, 20000, 100},
                    EndCase{"far down", {2, 500000}, 1048576, 500000},
                    EndCase{"filled last row from below it", {1048575}, 1048576, 1048575},
                    EndCase{"from a filled cell in a block", {5, 6, 7, 8}, 8, 5},
                    EndCase{"from a filled cell above a gap", {2, 8}, 8, 2}),
    CaseName::by([](const EndCase &c) { return QString::fromLatin1(c.name); }));

TEST_F(SheetTest, WalksRangeTopToBottom)
{
    sheet->Range(u"b2").setValue(QStringLiteral("1001"));
    sheet->Range(u"b4").setValue(QStringLiteral("صنف"));
    QStringList texts;
    // Cells come in row order. b3 was never written and yields an empty QString rather than being
    // skipped.
    for (const Range &cell : sheet->Range(u"b2:b4"))
        texts << cell.Text();
    EXPECT_EQ(texts, (QStringList{QStringLiteral("1001"), QString(), QStringLiteral("صنف")}));
    // The text "1001" is stored as a number, yet Text() still gives "1001".
    EXPECT_TRUE(sheet->Range(u"b2").Value().isNumber());
    EXPECT_EQ(sheet->Range(u"b2:c3").Count(), 4);
}

TEST_F(SheetTest, WritesMarkUnsavedAndKeepStyle)
{
    // setSaved(true) comes after the load, so a false Saved() at the end can only come from the
    // write.
    sheet->loadCell(3, 3, Value::text(QStringLiteral("old")), 7);
    book.setSaved(true);
    // An empty string clears the value, but the cell keeps style 7.
    sheet->Cells(3, u"c").setValue(QString());
    EXPECT_TRUE(sheet->value(3, 3).isEmpty());
    EXPECT_EQ(sheet->style(3, 3), 7u);
    EXPECT_FALSE(book.Saved());
}

TEST_F(SheetTest, RefusesTextLongerThanACell)
{
    try {
        // One character over the limit. FAIL runs only if nothing is thrown.
        sheet->Range(u"a1").setValue(QString(32768, u'x'));
        FAIL();
    } catch (const RuntimeError &e) {
        EXPECT_EQ(e.code(), ErrorCode::TextTooLong);
    }
    sheet->Range(u"a1").setValue(QString(32767, u'x'));
    EXPECT_EQ(sheet->value(1, 1).asText().size(), 32767);
}

TEST_F(SheetTest, MillionRowsStayCompactAndClearFreesBlocks)
{
    for (int r = 1; r <= 1048576; ++r)
        sheet->setValue(r, 2, Value::number(r));
    EXPECT_EQ(sheet->lastRow(), 1048576);
    // The search looks strictly above the given row, so from 1048576 it finds 1048575.
    EXPECT_EQ(sheet->lastValueRowAbove(2, 1048576), 1048575);
    for (int r = 1048576; r > 10; --r)
        sheet->setValue(r, 2, Value());
    EXPECT_EQ(sheet->lastRow(), 10);
    EXPECT_EQ(sheet->Cells(1048576, u"b").End(xlUp).Row(), 10);
}

} // namespace

namespace {

struct SheetReferenceCase
{
    const char16_t *formula;
    const char16_t *sheet; // nullptr: not a reference to one sheet
};

class SheetReferences : public testing::TestWithParam<SheetReferenceCase>
{
};

TEST_P(SheetReferences, NameTheSheet)
{
    const SheetReferenceCase &c = GetParam();
    // Accepted: quoted or bare names, a doubled quote, a leading '=', and #REF before a range.
    // Refused: no range, no sheet, an external book, a union, a function call, an unclosed or
    // empty quote, and an invalid address.
    const auto sheet = referencedSheetName(QString::fromUtf16(c.formula));
    ASSERT_EQ(sheet.has_value(), c.sheet != nullptr) << QString::fromUtf16(c.formula).toStdString();
    if (c.sheet) {
        EXPECT_EQ(*sheet, QString::fromUtf16(c.sheet));
    }
}

// As spreadsheet programs write them: quoted or not (LibreOffice leaves an Arabic name without
// blanks unquoted), whole columns, rows, cells and blocks; and what is not one sheet's cells.
INSTANTIATE_TEST_SUITE_P(
    Formulas, SheetReferences,
    testing::Values(
        SheetReferenceCase{u"'الأصناف'!$B:$F", u"الأصناف"},
        SheetReferenceCase{u"الحركات!$A:$F", u"الحركات"},
        SheetReferenceCase{u"'أصناف المحل'!$B$1:$F$1048576", u"أصناف المحل"},
        SheetReferenceCase{u"'It''s'!A1", u"It's"}, SheetReferenceCase{u"=Sheet1!$2:$9", u"Sheet1"},
        SheetReferenceCase{u"Sheet1!B2", u"Sheet1"}, SheetReferenceCase{u"#REF!$B:$F", u"#REF"},
        SheetReferenceCase{u"#REF!", nullptr}, SheetReferenceCase{u"$B:$F", nullptr},
        SheetReferenceCase{u"[1]Sheet1!$A:$F", nullptr},
        SheetReferenceCase{u"Sheet1!$A:$F,Sheet1!$H:$H", nullptr},
        SheetReferenceCase{u"SUM(Sheet1!A:A)", nullptr},
        SheetReferenceCase{u"'unclosed!A1", nullptr}, SheetReferenceCase{u"Sheet1!A0", nullptr},
        SheetReferenceCase{u"Sheet1!XFE1", nullptr}, SheetReferenceCase{u"''!A1", nullptr}),
    CaseName::by([](const SheetReferenceCase &c) { return QString::fromUtf16(c.formula); }));

// Sheets are found under their current names, without regard to case; the names the workbook
// defines are written with the sheet's name at the save and read back by a reader.
TEST(DefinedNames, FollowTheSheetAcrossASave)
{
    Workbook book;
    Worksheet *front = book.addWorksheet(QStringLiteral("ملاحظات"));
    Worksheet *items = book.addWorksheet(QStringLiteral("الأصناف"));
    std::vector<DefinedName> names(2);
    names[0].name = QStringLiteral("Other");
    names[0].formula = QStringLiteral("'ملاحظات'!$A$1");
    names[1].name = QStringLiteral("makhzan_items");
    names[1].formula = QStringLiteral("ملاحظات!$B:$F");
    book.setDefinedNames(std::move(names));
    // Lookup ignores case: "OTHER" finds "Other".
    EXPECT_EQ(book.namedSheet(QStringLiteral("OTHER")), front);
    EXPECT_EQ(book.namedSheet(QStringLiteral("Makhzan_Items")), front);
    EXPECT_EQ(book.namedSheet(QStringLiteral("missing")), nullptr);

    // This name differs only in case from an existing one. Afterwards, lookup under it finds the
    // second sheet.
    book.defineName(QStringLiteral("Makhzan_Items"), items, QStringLiteral("$B:$F"));
    EXPECT_EQ(book.namedSheet(QStringLiteral("Makhzan_Items")), items);
    EXPECT_TRUE(book.Saved());
    // The sheet is renamed after the name was defined. The saved formula must carry the new name,
    // quoted because it holds a blank.
    items->setName(QStringLiteral("أصناف المحل"));
    const auto zip = book.toPackage();
    ASSERT_TRUE(zip.ok());
    const auto read = Workbook::fromPackage(zip.value());
    ASSERT_TRUE(read.ok());
    const Workbook &back = *read.value();
    // Worksheets counts from 1, so 2 is the renamed sheet.
    EXPECT_EQ(back.namedSheet(QStringLiteral("Makhzan_Items")), back.Worksheets(2));
    ASSERT_EQ(back.definedNames().size(), 1u);
    EXPECT_EQ(back.definedNames()[0].formula, QStringLiteral("'أصناف المحل'!$B:$F"));
}

} // namespace
