// A large worksheet is written in pieces of whole bands of rows, several at once: the rows must
// come out once each and in order, the formatted empty rows among them in their places, whether
// they fall inside a piece, on the edge between two, or after the last cell.
#include "XlsxTestSupport.h"

#include "spreadsheet/model/Worksheet.h"
#include "spreadsheet/xlsx/ZipWriter.h"

#include <QRegularExpression>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>

using namespace spreadsheet;
using xlsxtest::part;

namespace {

struct PiecesCase
{
    const char *name;
    int columns;
    int rows;                      // the rows with cells, from 1
    std::vector<int> emptyFormats; // formatted rows without cells
    std::vector<int> cellFormats;  // formatted rows with cells
};

class SheetPiecesTest : public testing::TestWithParam<PiecesCase>
{
};

// A package of one worksheet as another program writes it, rows in order.
QByteArray package(const PiecesCase &c)
{
    std::map<int, QByteArray> rows; // row -> its element
    for (int r = 1; r <= c.rows; ++r) {
        QByteArray row = "<row r=\"" + QByteArray::number(r) + "\">";
        for (int col = 0; col < c.columns; ++col)
            row += "<c r=\"" + QByteArray(1, char('A' + col)) + QByteArray::number(r) + "\"><v>" +
                   QByteArray::number(r % 97 + col) + "</v></c>";
        rows[r] = row + "</row>";
    }
    for (const int r : c.cellFormats)
        rows[r].replace(QByteArray("\">"), QByteArray("\" ht=\"20\" customHeight=\"1\">"));
    for (const int r : c.emptyFormats)
        rows[r] = "<row r=\"" + QByteArray::number(r) + "\" ht=\"30\" customHeight=\"1\"/>";
    QByteArray sheet = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                       "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/"
                       "main\"><sheetData>";
    for (const auto &[r, xml] : rows)
        sheet += xml;
    sheet += "</sheetData></worksheet>";

    xlsx::ZipWriter zip;
    EXPECT_TRUE(zip.add(
        QStringLiteral("[Content_Types].xml"),
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Types "
        "xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"><Default "
        "Extension=\"rels\" "
        "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/><Default "
        "Extension=\"xml\" ContentType=\"application/xml\"/><Override "
        "PartName=\"/xl/workbook.xml\" "
        "ContentType=\"application/"
        "vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/><Override "
        "PartName=\"/xl/worksheets/sheet1.xml\" "
        "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/"
        ">"
        "</Types>"));
    EXPECT_TRUE(zip.add(
        QStringLiteral("_rels/.rels"),
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships "
        "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"><Relationship "
        "Id=\"rId1\" "
        "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
        "officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>"));
    EXPECT_TRUE(zip.add(
        QStringLiteral("xl/workbook.xml"),
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><workbook "
        "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
        "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><sheets>"
        "<sheet name=\"S\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>"));
    EXPECT_TRUE(zip.add(
        QStringLiteral("xl/_rels/workbook.xml.rels"),
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships "
        "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"><Relationship "
        "Id=\"rId1\" "
        "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" "
        "Target=\"worksheets/sheet1.xml\"/></Relationships>"));
    EXPECT_TRUE(zip.add(QStringLiteral("xl/worksheets/sheet1.xml"), sheet));
    auto bytes = zip.finish();
    EXPECT_TRUE(bytes.ok());
    return bytes.ok() ? bytes.value() : QByteArray();
}

TEST_P(SheetPiecesTest, RowsComeOnceEachInOrder)
{
    const PiecesCase &c = GetParam();
    const auto book = xlsxtest::open(package(c));
    ASSERT_TRUE(book);
    const QByteArray written =
        part(xlsxtest::save(*book), QStringLiteral("xl/worksheets/sheet1.xml"));

    std::map<int, std::string> expected; // row -> its attributes after r
    for (int r = 1; r <= c.rows; ++r)
        expected[r] = "";
    for (const int r : c.cellFormats)
        expected[r] = " ht=\"20\" customHeight=\"1\"";
    for (const int r : c.emptyFormats)
        expected[r] = " ht=\"30\" customHeight=\"1\"/";
    std::vector<std::pair<int, std::string>> rows;
    static const QRegularExpression rowTag(QStringLiteral("<row r=\"(\\d+)\"([^>]*)>"));
    for (auto it = rowTag.globalMatch(QString::fromLatin1(written)); it.hasNext();) {
        const auto m = it.next();
        rows.emplace_back(m.captured(1).toInt(), m.captured(2).toStdString());
    }
    ASSERT_EQ(rows.size(), expected.size());
    auto want = expected.begin();
    for (const auto &[row, attributes] : rows) {
        ASSERT_EQ(row, want->first);
        EXPECT_EQ(attributes, want->second) << "row " << row;
        ++want;
    }
    // and the cells read back as they were
    const Worksheet &sheet = *book->Worksheets(1);
    const auto back = xlsxtest::open(xlsxtest::save(*book));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->Worksheets(1)->lastRow(), sheet.lastRow());
    for (const int r : {1, c.rows / 2, c.rows})
        EXPECT_EQ(back->Worksheets(1)->value(r, c.columns), sheet.value(r, c.columns)) << r;
}

// With three columns a piece is 11 bands of 1,024 rows (to row 11,263, the next from 11,264);
// with one, 23 bands (to row 23,551).
INSTANTIATE_TEST_SUITE_P(
    Table, SheetPiecesTest,
    testing::Values(PiecesCase{"onePiece", 3, 3000, {3001, 5000}, {1, 2999}},
                    PiecesCase{"formatsOnThePiecesEdges",
                               3,
                               25000,
                               {11263, 11264, 22527, 25001, 40000},
                               {1, 11262, 11265, 22528}},
                    PiecesCase{"emptyRowsAcrossAnEdge", 1, 50000, {23550, 23551, 23552, 23553}, {}},
                    PiecesCase{"formatsOnlyAfterTheCells", 1, 50000, {50001, 70656, 98304}, {}}),
    [](const testing::TestParamInfo<PiecesCase> &tested) {
        return std::string(tested.param.name);
    });

} // namespace
