// Rich texts the user made in a spreadsheet program come back as they were after a save, and
// only on the cells that held them: a cell the program or the user writes is a plain text.
#include "XlsxTestSupport.h"

#include "spreadsheet/model/Worksheet.h"
#include "spreadsheet/xlsx/Package.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <gtest/gtest.h>

using namespace spreadsheet;
using xlsxtest::fixture;
using xlsxtest::part;

namespace {

// The shared string index a cell of a saved worksheet part holds (cells and rows may go without
// their r), or -1.
int sharedIndexOf(const QByteArray &sheetXml, int row, int column)
{
    QXmlStreamReader xml(sheetXml);
    int r = 0, c = 0;
    const QString rAttribute = QStringLiteral("r");
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        const auto name = xml.name();
        if (name == u"row") {
            r = xml.attributes().hasAttribute(rAttribute)
                    ? xml.attributes().value(rAttribute).toInt()
                    : r + 1;
            c = 0;
        } else if (name == u"c") {
            const auto at = xml.attributes().hasAttribute(rAttribute)
                                ? parseCellAddress(xml.attributes().value(rAttribute).toString())
                                : std::nullopt;
            c = at ? at->column : c + 1;
            if (r == row && c == column)
                return xml.attributes().value(QStringLiteral("t")) == u"s"
                           ? xml.readElementText(QXmlStreamReader::IncludeChildElements).toInt()
                           : -1;
        }
    }
    return -1;
}

// The content of the shared string entry a cell of the saved package refers to; null when the
// cell holds no shared string.
QByteArray sharedEntryOf(const QByteArray &zip, int sheet, const char *address)
{
    const auto ref = parseCellAddress(QString::fromLatin1(address));
    const int index =
        ref ? sharedIndexOf(part(zip, QStringLiteral("xl/worksheets/sheet%1.xml").arg(sheet)),
                            ref->row, ref->column)
            : -1;
    if (index < 0)
        return {};
    const QByteArray table = part(zip, QStringLiteral("xl/sharedStrings.xml"));
    static const QRegularExpression entry(QStringLiteral("<si>(.*?)</si>"),
                                          QRegularExpression::DotMatchesEverythingOption);
    auto entries = entry.globalMatch(QString::fromUtf8(table));
    for (int i = 0; entries.hasNext(); ++i) {
        const auto m = entries.next();
        if (i == index)
            return m.captured(1).toUtf8();
    }
    return {};
}

// The rich markup the model keeps for a cell, empty for a plain text.
QByteArray richMarkupOf(const Workbook &book, int sheet, int row, int column)
{
    const ColumnStore *store = book.Worksheets(sheet)->column(column);
    const CellSlot *slot = store ? store->find(row) : nullptr;
    if (!slot || slot->kind != CellSlot::Text)
        return {};
    return book.package()->richTexts().value(slot->string);
}

struct KeptCase
{
    const char *name;
    int sheet;
    const char *address;
    const char *markup; // the entry's content in the saved table
    const char16_t *text;
};

const KeptCase kKeptCases[] = {
    {"BoldRedArabic", 1, "A1",
     "<r><rPr><b/><sz val=\"12\"/><color rgb=\"FFFF0000\"/><rFont val=\"Arial\"/></rPr>"
     "<t>هاتف</t></r><r><t xml:space=\"preserve\"> رقم ٥</t></r>",
     u"هاتف رقم ٥"},
    // another cell with the same runs shares the entry
    {"SameRunsElsewhere", 1, "B1",
     "<r><rPr><b/><sz val=\"12\"/><color rgb=\"FFFF0000\"/><rFont val=\"Arial\"/></rPr>"
     "<t>هاتف</t></r><r><t xml:space=\"preserve\"> رقم ٥</t></r>",
     u"هاتف رقم ٥"},
    {"ItalicUnderlineScriptStrikeTheme", 1, "A2",
     "<r><rPr><i/><u val=\"double\"/><vertAlign val=\"superscript\"/><family val=\"2\"/></rPr>"
     "<t>x</t></r><r><rPr><strike/><color theme=\"4\" tint=\"-0.25\"/></rPr><t>2</t></r>",
     u"x2"},
    {"PhoneticGuide", 1, "A3",
     "<r><t>漢字</t></r><rPh sb=\"0\" eb=\"2\"><t>かんじ</t></rPh><phoneticPr fontId=\"0\"/>",
     u"漢字"},
    // an attribute of a namespace the worksheet declared takes its declaration along
    {"ForeignAttribute", 1, "A4",
     "<r><rPr><b/><color xmlns:y=\"urn:example:y\" rgb=\"FFFF0000\" y:tint=\"1\"/></rPr>"
     "<t>هاتف</t></r><r><t xml:space=\"preserve\"> رقم ٥</t></r>",
     u"هاتف رقم ٥"},
    {"PlainInlineBesideThem", 1, "A5", "<t>هاتف رقم ٥</t>", u"هاتف رقم ٥"},
    {"RichSharedString", 1, "B5",
     "<r><rPr><b/></rPr><t>هاتف</t></r><r><t xml:space=\"preserve\"> رقم ٥</t></r>", u"هاتف رقم ٥"},
    {"PlainSharedString", 1, "C5", "<t>هاتف رقم ٥</t>", u"هاتف رقم ٥"},
    {"PrefixedSheet", 2, "A1", "<r><rPr><b/></rPr><t>p</t></r><r><t>q</t></r>", u"pq"},
};

class RichTextKept : public testing::TestWithParam<KeptCase>
{
};

TEST_P(RichTextKept, ThroughASave)
{
    const KeptCase &c = GetParam();
    const auto book = xlsxtest::open(fixture("rich_texts.xlsx"));
    ASSERT_TRUE(book);
    const QByteArray written = xlsxtest::save(*book);
    EXPECT_EQ(sharedEntryOf(written, c.sheet, c.address).toStdString(), std::string(c.markup));
    const auto back = xlsxtest::open(written);
    ASSERT_TRUE(back);
    const auto ref = parseCellAddress(QString::fromLatin1(c.address));
    ASSERT_TRUE(ref);
    EXPECT_EQ(back->Worksheets(c.sheet)->value(ref->row, ref->column),
              Value::text(QString::fromUtf16(c.text)));
    const QByteArray rich = richMarkupOf(*back, c.sheet, ref->row, ref->column);
    EXPECT_EQ(rich.toStdString(), QByteArray(c.markup).startsWith("<t>") ? "" : c.markup);
    // and the next save gives the same entry again
    EXPECT_EQ(sharedEntryOf(xlsxtest::save(*back), c.sheet, c.address).toStdString(),
              std::string(c.markup));
}

INSTANTIATE_TEST_SUITE_P(Cells, RichTextKept, testing::ValuesIn(kKeptCases),
                         [](const auto &tested) { return std::string(tested.param.name); });

// A text written into a cell, equal to a rich text of the workbook (or to nothing else), is
// plain in the saved file, while the rich cells keep their runs.
struct WrittenCase
{
    const char *name;
    int sheet;
    const char *address;
    const char16_t *text;
};

const WrittenCase kWrittenCases[] = {
    {"TextOfRichAndPlainCells", 1, "D1", u"هاتف رقم ٥"},
    {"TextOnlyARichInlineHolds", 1, "D2", u"漢字"},
    {"TextOnlyARichInlineHoldsPrefixed", 2, "B1", u"pq"},
    {"OverARichCell", 1, "A2", u"x2"},
    {"NewText", 1, "D3", u"سكر"},
};

class RichTextWritten : public testing::TestWithParam<WrittenCase>
{
};

TEST_P(RichTextWritten, IsPlain)
{
    const WrittenCase &c = GetParam();
    const auto book = xlsxtest::open(fixture("rich_texts.xlsx"));
    ASSERT_TRUE(book);
    const QString text = QString::fromUtf16(c.text);
    book->Worksheets(c.sheet)->Range(QString::fromLatin1(c.address)).setValue(text);
    const QByteArray written = xlsxtest::save(*book);
    QByteArray plain = "<t>";
    plain += text.toUtf8();
    plain += "</t>";
    EXPECT_EQ(sharedEntryOf(written, c.sheet, c.address).toStdString(), plain.toStdString());
    EXPECT_EQ(sharedEntryOf(written, 1, "A1").toStdString(), std::string(kKeptCases[0].markup));
    EXPECT_EQ(sharedEntryOf(written, 2, "A1").toStdString(), std::string(kKeptCases[8].markup));
}

INSTANTIATE_TEST_SUITE_P(Cells, RichTextWritten, testing::ValuesIn(kWrittenCases),
                         [](const auto &tested) { return std::string(tested.param.name); });

// Two sheets named alike, as spreadsheet programs compare names (case aside, in any script):
// the workbook is not opened, the message names both, and the file stays as it was.
struct DuplicateCase
{
    const char *name;
    const char *file;
    const char16_t *first;
    const char16_t *second;
};

const DuplicateCase kDuplicateCases[] = {
    {"Exact", "duplicate_exact.xlsx", u"الأصناف", u"الأصناف"},
    {"AsciiCase", "duplicate_ascii_case.xlsx", u"Items", u"ITEMS"},
    {"LatinUmlautCase", "duplicate_other_case.xlsx", u"Ärger", u"ärger"},
    {"GreekCaseWithAChartSheet", "duplicate_chart_sheet.xlsx", u"Σύνολο", u"σύνολο"},
};

class DuplicateSheetNames : public testing::TestWithParam<DuplicateCase>
{
};

TEST_P(DuplicateSheetNames, AreRefusedAtOpen)
{
    const DuplicateCase &c = GetParam();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("book.xlsx"));
    const QByteArray bytes = fixture(c.file);
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_EQ(f.write(bytes), bytes.size());
    }
    const auto book = Workbook::open(path, QString());
    ASSERT_FALSE(book.ok());
    EXPECT_EQ(book.error().code, ErrorCode::DuplicateSheetName);
    const QString message = book.error().message();
    EXPECT_TRUE(message.contains(QStringLiteral("ورقتان بالاسم نفسه"))) << message.toStdString();
    const QString first = QString::fromUtf16(c.first), second = QString::fromUtf16(c.second);
    EXPECT_TRUE(message.contains(u'\u00AB' + (u'\u2068' + first) + u'\u2069' + u'\u00BB' +
                                 QStringLiteral(" و") + u'\u00AB' + u'\u2068' + second))
        << message.toStdString();
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), bytes);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("book.xlsx")});
}

INSTANTIATE_TEST_SUITE_P(Workbooks, DuplicateSheetNames, testing::ValuesIn(kDuplicateCases),
                         [](const auto &tested) { return std::string(tested.param.name); });

} // namespace
