#include "XlsxTestSupport.h"

#include "spreadsheet/model/Worksheet.h"
#include "spreadsheet/xlsx/Package.h"
#include "spreadsheet/xlsx/SheetReader.h"

#include <gtest/gtest.h>

using namespace spreadsheet;
using xlsxtest::fixture;

namespace {

struct KindCase
{
    const char *address;
    Value value;
    quint32 style;
    const char *formula; // the <f> element kept, or nullptr
};

TEST(PackageReader, ReadsEveryCellKind)
{
    const auto book = xlsxtest::open(fixture("cell_kinds.xlsx"));
    ASSERT_TRUE(book);
    const KindCase cases[] = {
        {"A1", Value::text(QStringLiteral("plain")), 0, nullptr},
        {"B1", Value::text(QStringLiteral("bold part")), 1, nullptr}, // runs joined, guide left out
        {"C1", Value::text(QStringLiteral("inline")), 0, nullptr},
        {"D1", Value::number(42.5), 0, nullptr},
        {"E1", Value::boolean(true), 0, nullptr},
        {"F1", Value::error(QStringLiteral("#N/A")), 0, nullptr},
        {"A2", Value::number(85), 0, "<f>D1*2</f>"},
        {"B2", Value::text(QStringLiteral("ab")), 0, "<f>\"a\"&amp;\"b\"</f>"},
        {"C2", Value::number(45292), 2, nullptr},               // a date is its serial number
        {"D2", Value::text(QStringLiteral("ضبط")), 0, nullptr}, // no r: after C2
        {"E2", Value::number(0), 0, nullptr},
        {"G2", Value(), 1, nullptr},                // style only
        {"A3", Value::number(1e20), 0, nullptr},    // row without r: after row 2
        {"B3", Value::number(45293.5), 0, nullptr}, // t="d"
        {"C3", Value::text(QStringLiteral("line\rbreak")), 0, nullptr}, // _x000D_
        {"A5", Value::text(QStringLiteral("inline rich")), 0, nullptr},
        {"A8", Value::number(43.5), 0, "<f t=\"shared\" ref=\"A8:A10\" si=\"0\">D1+1</f>"},
        // computed at open: the member's formula is D2+1, and D2 holds a text
        {"A9", Value::error(QStringLiteral("#VALUE!")), 0, "<f t=\"shared\" si=\"0\"/>"},
    };
    Worksheet *sheet = book->Worksheets(1);
    for (const KindCase &c : cases) {
        SCOPED_TRACE(c.address);
        const auto ref = parseCellAddress(QString::fromLatin1(c.address));
        ASSERT_TRUE(ref);
        EXPECT_EQ(sheet->value(ref->row, ref->column), c.value);
        EXPECT_EQ(sheet->style(ref->row, ref->column), c.style);
        EXPECT_EQ(sheet->formulaXml(ref->row, ref->column), QByteArray(c.formula ? c.formula : ""));
    }
    EXPECT_EQ(sheet->lastRow(), 10);
}

TEST(PackageReader, KeepsSheetsInOrderLeavingChartSheetsAside)
{
    const auto book = xlsxtest::open(fixture("cell_kinds.xlsx"));
    ASSERT_TRUE(book);
    ASSERT_EQ(book->worksheetCount(), 2);
    EXPECT_EQ(book->Worksheets(1)->Name(), QStringLiteral("Kinds"));
    Worksheet *prefixed = book->Worksheets(2);
    EXPECT_EQ(prefixed->Name(), QStringLiteral("Prefixed"));
    EXPECT_EQ(prefixed->value(2, 2), Value::number(7));
    EXPECT_EQ(prefixed->value(2, 3), Value::number(21));
    EXPECT_EQ(prefixed->formulaXml(2, 3), QByteArray("<f>B2*3</f>"));
    ASSERT_TRUE(book->package());
    const auto &record = book->package()->sheets()[1];
    EXPECT_EQ(record.prefix, QByteArray("x:"));
    EXPECT_TRUE(record.head.endsWith("<x:dimension ref=\"B2\"/>"));
    EXPECT_TRUE(record.tail.startsWith("<x:pageMargins"));
}

TEST(PackageReader, KeepsRowFormatsAndTheRightToLeftFlag)
{
    const auto book = xlsxtest::open(fixture("cell_kinds.xlsx"));
    ASSERT_TRUE(book);
    const auto &rows = book->package()->sheets()[0].rowFormats;
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].row, 5);
    EXPECT_EQ(rows[0].attributes, QByteArray(" ht=\"30\" customHeight=\"1\""));
    EXPECT_EQ(rows[1].row, 7);
    EXPECT_FALSE(book->Worksheets(1)->rightToLeft());
}

struct BadInput
{
    const char *file;
    ErrorCode expected;
};

void PrintTo(const BadInput &input, std::ostream *out)
{
    *out << input.file;
}

class PackageReaderInput : public testing::TestWithParam<BadInput>
{
};

TEST_P(PackageReaderInput, GivesItsErrorCode)
{
    auto book = Workbook::fromPackage(fixture(GetParam().file));
    const ErrorCode got = book ? ErrorCode::None : book.error().code;
    EXPECT_EQ(int(got), int(GetParam().expected))
        << (book ? "" : book.error().detail.toStdString());
}

INSTANTIATE_TEST_SUITE_P(
    Fixtures, PackageReaderInput,
    testing::Values(BadInput{"not_a_zip.xlsx", ErrorCode::NotAWorkbook},
                    BadInput{"no_workbook.xlsx", ErrorCode::NotAWorkbook},
                    BadInput{"word_document.xlsx", ErrorCode::NotAWorkbook},
                    BadInput{"one_sheet.xlsx", ErrorCode::None},
                    BadInput{"truncated.xlsx", ErrorCode::DamagedFile},
                    BadInput{"malformed_sheet.xlsx", ErrorCode::DamagedFile},
                    BadInput{"shared_string_out_of_range.xlsx", ErrorCode::DamagedFile},
                    BadInput{"shared_string_huge_index.xlsx", ErrorCode::DamagedFile},
                    BadInput{"row_out_of_bounds.xlsx", ErrorCode::DamagedFile},
                    BadInput{"column_out_of_bounds.xlsx", ErrorCode::DamagedFile},
                    BadInput{"missing_sheet_part.xlsx", ErrorCode::DamagedFile},
                    BadInput{"entity_expansion.xlsx", ErrorCode::DamagedFile},
                    BadInput{"bad_crc.xlsx", ErrorCode::DamagedFile},
                    BadInput{"oversized_part.xlsx", ErrorCode::DamagedFile}),
    [](const testing::TestParamInfo<BadInput> &tested) {
        std::string name = tested.param.file;
        name = name.substr(0, name.find('.'));
        return name;
    });

TEST(PackageReader, ReadsUnusualMarkupInCellData)
{
    const auto book = xlsxtest::open(fixture("unusual_markup.xlsx"));
    ASSERT_TRUE(book);
    Worksheet *sheet = book->Worksheets(1);
    EXPECT_EQ(sheet->value(1, 1), Value::number(1));
    EXPECT_EQ(sheet->value(2, 1), Value::text(QStringLiteral("<cdata & text>")));
    EXPECT_EQ(sheet->value(3, 1), Value::number(3));
    const auto &record = book->package()->sheets()[0];
    ASSERT_EQ(record.rowFormats.size(), 1u);
    EXPECT_EQ(record.rowFormats[0].attributes, QByteArray(" xmlns:y=\"urn:example\" y:mark=\"1\""));
    EXPECT_TRUE(record.tail.startsWith("<pageMargins"));
    const auto back = xlsxtest::open(xlsxtest::save(*book));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->Worksheets(1)->value(2, 1), sheet->value(2, 1));
}

TEST(PackageReader, OneSheetReadsAsOneWorksheet)
{
    const auto book = xlsxtest::open(fixture("one_sheet.xlsx"));
    ASSERT_TRUE(book);
    EXPECT_EQ(book->worksheetCount(), 1);
    EXPECT_EQ(book->Worksheets(1)->value(1, 1), Value::number(1));
}

TEST(PackageReader, EveryCutOfAWorkbookFailsCleanly)
{
    const QByteArray whole = fixture("cell_kinds.xlsx");
    for (qsizetype n = 0; n < whole.size(); n += 97) {
        auto book = Workbook::fromPackage(whole.left(n));
        ASSERT_FALSE(book) << n;
        EXPECT_TRUE(book.error().code == ErrorCode::DamagedFile ||
                    book.error().code == ErrorCode::NotAWorkbook);
    }
}

TEST(PackageReader, RefusesMoreCellsThanTheBudget)
{
    const QByteArray xml =
        "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
        "<sheetData><row r=\"1\"><c><v>1</v></c><c><v>2</v></c><c><v>3</v></c></row>"
        "</sheetData></worksheet>";
    Workbook book;
    Worksheet *sheet = book.addWorksheet(QStringLiteral("A"));
    xlsx::Package::Sheet record;
    xlsx::SheetReader::Budget budget{2, 100};
    const std::vector<quint32> noSharedStrings;
    xlsx::SheetReader reader(QStringLiteral("sheet.xml"), *sheet, book.strings(), noSharedStrings,
                             record, budget);
    Status s = reader.read(xml.constData(), xml.size());
    if (s)
        s = reader.end();
    EXPECT_EQ(int(s.error().code), int(ErrorCode::DamagedFile));
}

} // namespace
