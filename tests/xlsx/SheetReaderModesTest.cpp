// A worksheet part read from a source goes through the reader's own row scanner, which hands
// anything unusual back to libxml2; pushed in chunks it is read by libxml2 alone. Both must
// give the same cells, row formats, head and tail, or fail alike, whatever the source's pieces.
// The forms other spreadsheet programs write must be the scanner's, not libxml2's.
#include "tests/xlsx/SheetReadOutcome.h"
#include "tests/xlsx/XlsxTestSupport.h"

#include <gtest/gtest.h>

using namespace spreadsheet;
using sheetread::Outcome;

namespace {

// The XML declaration, newline included, that every built part starts with. A pulled read hands
// libxml2 its whole first buffer whatever the piece size, so the declaration always arrives in one
// read.
constexpr const char *kDecl = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
// The root start tag declares the main namespace and the r and x14ac prefixes. The x14ac prefix
// must be declared because kPlainRows uses x14ac:dyDescent on a row, and an undeclared prefix is a
// case that must fail.
constexpr const char *kRoot =
    "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
    "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\" "
    "xmlns:x14ac=\"http://schemas.microsoft.com/office/spreadsheetml/2009/9/ac\">";

// Builds a part from the declaration, the root, a dimension, an opening sheetData, the given rows
// and then `after`. By default `after` closes sheetData and adds pageMargins, so there is a tail
// to compare. Cases pass their own `after` to try unusual or broken ends, such as a bare
// "</sheetData>" that leaves the root open.
QByteArray sheetXml(const char *rows,
                    const char *after = "</sheetData><pageMargins left=\"0.7\" "
                                        "right=\"0.7\" top=\"0.75\" bottom=\"0.75\" "
                                        "header=\"0.3\" footer=\"0.3\"/></worksheet>")
{
    // The first operand must already be a QByteArray, so that each + appends bytes instead of
    // adding two const char pointers.
    return QByteArray(kDecl) + kRoot + "<dimension ref=\"A1:C3\"/><sheetData>" + rows + after;
}

// The first worksheet part of a fixture made by another program.
QByteArray sheetOf(const char *fixture)
{
    spreadsheet::xlsx::ZipArchive zip;
    const QByteArray bytes = xlsxtest::fixture(fixture);
    // An archive that does not open gives an empty array instead of stopping the run. The fixture
    // helper has already recorded a failure when the file itself is missing.
    if (!zip.open(bytes))
        return {};
    const auto part = zip.read(zip.find(QStringLiteral("xl/worksheets/sheet1.xml")));
    return part ? part.value() : QByteArray();
}

// One parameter of the test. The name becomes the gtest case name, xml is the whole part, and ok
// is whether the pushed read must succeed.
struct ModeCase
{
    const char *name;
    QByteArray xml;
    bool ok;
    int scanned = -1; // the rows the scanner must read itself, when it matters
};

class SheetReaderModes : public ::testing::TestWithParam<ModeCase>
{
};

// The pushed read is the reference. Each pulled read must agree with it on success and, when both
// succeed, on cells, row formats, head and tail.
TEST_P(SheetReaderModes, PulledInAnyPiecesAsPushedWhole)
{
    const ModeCase &c = GetParam();
    // EXPECT rather than ASSERT, so a wrong expectation is reported and the pulled reads are still
    // compared with the pushed one.
    const Outcome pushed = sheetread::read(c.xml, 0);
    EXPECT_EQ(pushed.ok, c.ok) << pushed.detail.toStdString();
    // At 1 MiB (1 << 20) a small part arrives whole. At 7 bytes tags, references and UTF-8
    // sequences are split at many offsets. At 1 byte every boundary is tried. In all three the
    // first read still fills the whole buffer.
    for (const qsizetype piece : {qsizetype(1) << 20, qsizetype(7), qsizetype(1)}) {
        // Tags each failure with the piece size that produced it.
        SCOPED_TRACE(piece);
        const Outcome pulled = sheetread::read(c.xml, piece);
        // ASSERT ends this case once the two modes disagree on success, since comparing cells
        // after that tells nothing.
        ASSERT_EQ(pulled.ok, pushed.ok) << pulled.detail.toStdString();
        // When both reads fail only that fact is compared; the detail texts of the two modes are
        // not.
        if (!pushed.ok)
            continue;
        EXPECT_EQ(pulled.cells, pushed.cells);
        EXPECT_EQ(pulled.rowFormats, pushed.rowFormats);
        EXPECT_EQ(pulled.head, pushed.head);
        EXPECT_EQ(pulled.tail, pushed.tail);
        // Checked only on pulled reads, since a pushed read never goes through the scanner. For
        // example, richInlineText expects 1: row 1 is scanned, and row 2, with its rich runs, is
        // handed to libxml2. The 0 of phoneticRun means its only row was handed over.
        if (c.scanned >= 0) {
            EXPECT_EQ(pulled.scannedRows, c.scanned);
        }
    }
}

// More than the reader takes before the cell data: refused in the middle of a read.
TEST(SheetReaderModesLimits, HeadBeyondTheLimitIsRefused)
{
    // A comment of 65 << 20 = 68157440 bytes before sheetData is more than the reader takes before
    // the cell data.
    const QByteArray xml = QByteArray(kDecl) + kRoot + "<!--" + QByteArray(65 << 20, 'x') +
                           "--><sheetData/></worksheet>";
    // Pushed whole and pulled in 1 MiB pieces; the limit must stop both.
    for (const qsizetype piece : {qsizetype(0), qsizetype(1) << 20}) {
        const Outcome out = sheetread::read(xml, piece);
        EXPECT_FALSE(out.ok);
        // The detail must name the missing sheetData, so the refusal is the one for the head and
        // not some other error.
        EXPECT_TRUE(out.detail.contains(QLatin1String("no sheetData"))) << out.detail.toStdString();
    }
}

// Rows with mixed quoting, tabs, newlines and spaces inside tags, CRLF between rows, a skipped row
// 4, a row and cells without r, an empty <v/> and a style-only cell. The expected count of 5 is
// every row element here, so the scanner must read all of them itself.
const char *kPlainRows =
    "<row r=\"1\" spans=\"1:3\" x14ac:dyDescent=\"0.25\"><c r=\"A1\" s=\"1\" t=\"s\"><v>0</v></c>"
    "<c r=\"B1\"><v>12.5</v></c><c r=\"C1\" t=\"b\"><v>1</v></c></row>\n"
    "<row r=\"2\" ht='20' customHeight=\"1\"><c r=\"A2\" t=\"e\"><v>#N/A</v></c><c r=\"B2\" "
    "s=\"2\"/>"
    "<c r=\"C2\"><v/></c></row>\r\n  <row r=\"3\"/><row\tr = \"5\" ><c\nr=\"B5\"\t><v> 7 </v ></c >"
    "</row ><row><c><v>-3</v></c><c t=\"s\"><v>1</v></c></row>";

// As LibreOffice saves: shared strings, a style on every cell, every row's attributes.
const char *kLibreOfficeRows =
    "<row r=\"2\" customFormat=\"false\" ht=\"12.8\" hidden=\"false\" customHeight=\"false\" "
    "outlineLevel=\"0\" collapsed=\"false\"><c r=\"A2\" s=\"1\" t=\"s\"><v>0</v></c><c r=\"B2\" "
    "s=\"0\" t=\"n\"><v>1001</v></c><c r=\"D2\" s=\"0\"/><c r=\"E2\" s=\"2\" t=\"n\"><v>5</v>"
    "</c><c r=\"F2\" s=\"0\" t=\"n\"><f aca=\"false\">F1+D2-E2</f><v>-5</v></c></row>"
    "<row r=\"3\" customFormat=\"false\" ht=\"12.8\" hidden=\"false\" customHeight=\"false\" "
    "outlineLevel=\"0\" collapsed=\"false\"><c r=\"A3\" s=\"1\" t=\"s\"><v>1</v></c><c r=\"F3\" "
    "s=\"0\" t=\"str\"><f aca=\"false\">IF(F2&gt;0,&quot;نعم&quot;,&quot;&quot;)</f><v></v></c>"
    "</row>";

// Inline strings as writers that keep no string table give them, Arabic raw or as references.
const char *kInlineRows =
    "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>&#1589;&#1606;&#1601; &#x631;&#x642;&#x645; "
    "7</t></is></c><c r=\"B1\" t=\"inlineStr\"><is><t xml:space=\"preserve\"> صنف &amp; "
    "&lt;مواد&gt; &quot;&apos; </t></is></c><c r=\"C1\" t=\"inlineStr\"><is/></c>"
    "<c r=\"D1\" t=\"inlineStr\"><is>\n <t/>\n</is></c><c r=\"E1\" t=\"n\"><v>3</v></c></row>"
    "<row r=\"2\"><c r=\"A2\" s=\"3\" t=\"inlineStr\"><is><t>a]b]&gt;</t><t>c</t></is></c>"
    "<c r=\"B2\" t=\"str\"><v>&#65;&#x10FFFF;&#x1F600;😀&#13;&#9;x</v></c><c r=\"C2\" "
    "t=\"inlineStr\"><is><t>\xc2\x85_x</t></is></c></row>";

// Rows that repeat the start tag of the row before but for their number, and rows that almost
// do: the scanner takes the first without reading their attributes again.
const char *kRepeatedRowTags =
    "<row r=\"1\" ht=\"20\" customHeight=\"1\"><c><v>1</v></c></row>"
    "<row r=\"2\" ht=\"20\" customHeight=\"1\"><c><v>2</v></c></row>"
    "<row r=\"3\" ht=\"21\" customHeight=\"1\"><c><v>3</v></c></row>"
    "<row r=\"4\" ht=\"21\" customHeight=\"1\"/><row r=\"5\" ht=\"21\" customHeight=\"1\"/>"
    "<row ht=\"21\" customHeight=\"1\" r=\"6\"><c><v>6</v></c></row>"
    "<row ht=\"21\" customHeight=\"1\" r=\"7\"><c><v>7</v></c></row>"
    "<row><c><v>8</v></c></row><row><c><v>9</v></c></row>"
    "<row r=\"10\" spans=\"1:1\"><c><v>10</v></c></row>"
    "<row r=\"11\" spans=\"1:2\"><c><v>11</v></c><c><v>11</v></c></row>"
    "<row r=\"12\" hidden=\"1\"><c/></row><row r=\"13\" hidden=\"1\"><c/></row>"
    "<row r=\"014\" hidden=\"1\"><c/></row><row r=\"15\" hidden='1'><c/></row>";

// Cases with a scanned count are forms the scanner must handle itself. The rest only require the
// two modes to agree: comments, CDATA, processing instructions and namespaces between or on rows,
// formulas, broken or overlong or surrogate UTF-8, bad character references, row numbers out of
// range (0, 99999999), and content or NULs after the root.
INSTANTIATE_TEST_SUITE_P(
    Cases, SheetReaderModes,
    ::testing::Values(
        ModeCase{"plainRows", sheetXml(kPlainRows), true, 5},
        ModeCase{"libreOfficeRows", sheetXml(kLibreOfficeRows), true, 2},
        ModeCase{"inlineStrings", sheetXml(kInlineRows), true, 2},
        ModeCase{"repeatedRowTags", sheetXml(kRepeatedRowTags), true, 15},
        // movements as shops type them (tests/data/xlsx/make_realistic.py)
        ModeCase{"realisticAsOpenpyxlWritesIt", sheetOf("realistic_openpyxl.xlsx"), true, 41},
        ModeCase{"realisticAsLibreOfficeSavesIt", sheetOf("realistic_libreoffice.xlsx"), true, 41},
        ModeCase{"repeatedRowTagOutOfBounds",
                 sheetXml("<row r=\"1\" ht=\"2\"/><row r=\"99999999\" ht=\"2\"/>"), false},
        ModeCase{"repeatedRowTagRowZero",
                 sheetXml("<row r=\"1\" x=\"1\"><c/></row><row r=\"0\" x=\"1\"><c/></row>"), false},
        ModeCase{"formulas",
                 sheetXml("<row r=\"1\"><c r=\"A1\"><f t=\"shared\" ref=\"A1:A2\" si=\"0\">"
                          "B1*2</f><v>2</v></c><c r=\"B1\"><f t=\"array\" ref=\"B1\">SUM(A1:A2*"
                          "2)</f><v>12</v></c><c r=\"C1\" t=\"str\"><f>A1&amp;\"&lt;\"</f><v>2&lt;"
                          "</v></c></row><row r=\"2\"><c r=\"A2\"><f t=\"shared\" si=\"0\"/><v>4"
                          "</v></c><c r=\"B2\"><f></f></c></row>"),
                 true, 2},
        ModeCase{"richInlineText",
                 sheetXml("<row r=\"1\"><c><v>1</v></c></row><row r=\"2\"><c t=\"inlineStr\"><is>"
                          "<r><rPr><b/></rPr><t>a</t></r><r><t>b</t></r></is></c></row>"),
                 true, 1},
        ModeCase{"phoneticRun",
                 sheetXml("<row r=\"1\"><c t=\"inlineStr\"><is><t>a</t><rPh sb=\"0\" eb=\"1\">"
                          "<t>x</t></rPh></is></c></row>"),
                 true, 0},
        ModeCase{"carriageReturnInText",
                 sheetXml("<row r=\"1\"><c t=\"inlineStr\"><is><t>a\r\nb\rc</t></is></c></row>"),
                 true, 0},
        ModeCase{"oddSpaceValue",
                 sheetXml("<row r=\"1\"><c t=\"inlineStr\"><is><t xml:space=\"odd\">a</t></is>"
                          "</c></row>"),
                 true, 0},
        ModeCase{"noRows", sheetXml(""), true},
        ModeCase{"emptyCellData", sheetXml("", "</sheetData ></worksheet>"), true},
        ModeCase{"commentBetweenRows",
                 sheetXml("<row r=\"1\"><c><v>1</v></c></row><!-- </sheetData> -->"
                          "<row r=\"2\"><c><v>2</v></c></row>"),
                 true},
        ModeCase{"referenceInAText",
                 sheetXml("<row r=\"1\"><c><v>1</v></c></row><row r=\"2\"><c t=\"str\"><f>A1</f>"
                          "<v>a &amp; b &#x645;</v></c></row><row r=\"3\"><c><v>3</v></c></row>"),
                 true},
        ModeCase{"inlineAndCharacterData",
                 sheetXml("<row r=\"1\"><c t=\"inlineStr\"><is><t><![CDATA[<x>]]></t></is></c>"
                          "</row><?pi data?><row r=\"2\"><c t=\"str\"><v>نص</v></c></row>"),
                 true},
        ModeCase{"sharedFormula",
                 sheetXml("<row r=\"1\"><c r=\"A1\"><f t=\"shared\" ref=\"A1:A2\" si=\"0\">B1*2</f>"
                          "<v>2</v></c></row><row r=\"2\"><c r=\"A2\"><f t=\"shared\" si=\"0\"/>"
                          "<v>4</v></c></row>"),
                 true},
        ModeCase{"namespaceOnARow",
                 sheetXml("<row r=\"1\" xmlns:y=\"urn:y\" y:mark=\"1\"><c><v>1</v></c></row>"
                          "<row r=\"2\" xml:space=\"preserve\"><c><v>2</v></c></row>"),
                 true},
        ModeCase{"tabInAnAttribute", sheetXml("<row r=\"1\" note=\"a\tb\"><c><v>1</v></c></row>"),
                 true},
        ModeCase{"undeclaredPrefix", sheetXml("<row r=\"1\" q:x=\"1\"><c><v>1</v></c></row>"),
                 false},
        ModeCase{"attributeTwice", sheetXml("<row r=\"1\" r=\"2\"><c><v>1</v></c></row>"), false},
        ModeCase{"rowNotClosed", sheetXml("<row r=\"1\"><c><v>1</v></c>"), false},
        ModeCase{"cutShort", QByteArray(kDecl) + kRoot + "<sheetData><row r=\"1\"><c><v>1</v>",
                 false},
        ModeCase{"controlCharacter", sheetXml("<row r=\"1\"><c><v>1\x01</v></c></row>"), false},
        ModeCase{"brokenUtf8", sheetXml("<row r=\"1\"><c t=\"str\"><v>\xff</v></c></row>"), false},
        ModeCase{"overlongUtf8", sheetXml("<row r=\"1\"><c t=\"str\"><v>\xc0\xaf</v></c></row>"),
                 false},
        ModeCase{"surrogateInUtf8",
                 sheetXml("<row r=\"1\"><c t=\"str\"><v>\xed\xa0\x80</v></c></row>"), false},
        ModeCase{"nonCharacterInUtf8",
                 sheetXml("<row r=\"1\"><c t=\"str\"><v>\xef\xbf\xbe</v></c></row>"), false},
        ModeCase{"utf8CutByATag", sheetXml("<row r=\"1\"><c t=\"str\"><v>\xd8</v></c></row>"),
                 false},
        ModeCase{"referenceToNul", sheetXml("<row r=\"1\"><c t=\"str\"><v>&#0;</v></c></row>"),
                 false},
        ModeCase{"referenceToASurrogate",
                 sheetXml("<row r=\"1\"><c t=\"str\"><v>&#xD800;</v></c></row>"), false},
        ModeCase{"referenceBeyondUnicode",
                 sheetXml("<row r=\"1\"><c t=\"str\"><v>&#x110000;</v></c></row>"), false},
        ModeCase{"capitalXReference", sheetXml("<row r=\"1\"><c t=\"str\"><v>&#X41;</v></c></row>"),
                 false},
        ModeCase{"referenceWithoutSemicolon",
                 sheetXml("<row r=\"1\"><c t=\"str\"><v>&#65 b</v></c></row>"), false},
        ModeCase{"entityNotPredefined",
                 sheetXml("<row r=\"1\"><c t=\"inlineStr\"><is><t>&nbsp;</t></is></c></row>"),
                 false},
        ModeCase{"inlineNotClosed",
                 sheetXml("<row r=\"1\"><c t=\"inlineStr\"><is><t>a</t></c></row>"), false},
        ModeCase{"cdataEndInText", sheetXml("<row r=\"1\"><c t=\"str\"><v>a]]>b</v></c></row>"),
                 false},
        ModeCase{"lessThanInAValue", sheetXml("<row r=\"1\" x=\"<\"><c><v>1</v></c></row>"), false},
        ModeCase{"badNumber", sheetXml("<row r=\"1\"><c><v>1x</v></c></row>"), false},
        ModeCase{"garbageAfterTheRoot", sheetXml("", "</sheetData></worksheet><x/>"), false},
        ModeCase{"nulAfterTheRoot", sheetXml("", "</sheetData></worksheet>") + QByteArray(3, 0),
                 false},
        ModeCase{"nulAfterTheRootFromLibxml2",
                 sheetXml("<row r=\"1\"><!-- c --></row>", "</sheetData></worksheet>") +
                     QByteArray(3, 0),
                 false},
        ModeCase{"tailNotClosed", sheetXml("<row r=\"1\"><c><v>1</v></c></row>", "</sheetData>"),
                 false}),
    [](const ::testing::TestParamInfo<ModeCase> &tested) {
        // gtest takes this as the case's name, so each name must be unique and made only of
        // letters, digits and underscores, as these camel-case names are.
        return std::string(tested.param.name);
    });

} // namespace
