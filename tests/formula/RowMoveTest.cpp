#include "spreadsheet/book/Workbook.h"
#include "spreadsheet/formula/FormulaParser.h"
#include "spreadsheet/formula/FormulaPrinter.h"
#include "spreadsheet/formula/RowReferences.h"
#include "spreadsheet/model/Worksheet.h"

#include "tests/support/CaseName.h"
#include "tests/support/TestProcess.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace spreadsheet;
using namespace spreadsheet::formula;

namespace {

// A formula on the worksheet "S" (or on another one), after rows of "S" moved.
struct FollowCase
{
    const char *text; // UTF-8
    bool onS;         // the formula lives on S
    int first;
    int delta; // rows inserted before `first`, or removed from it when negative
    const char *expected;
};

class FollowRows : public testing::TestWithParam<FollowCase>
{
};

TEST_P(FollowRows, Rewrites)
{
    const FollowCase &c = GetParam();
    auto parsed = parseFormula(QString::fromUtf8(c.text));
    ASSERT_TRUE(parsed.ok()) << c.text;
    Formula f = std::move(parsed).value();
    const bool changed = followRows(
        f,
        [&](int sheetText) {
            return sheetText < 0 ? c.onS
                                 : f.text(sheetText).compare(u"s", Qt::CaseInsensitive) == 0;
        },
        c.first, c.delta);
    EXPECT_EQ(formulaText(f), QString::fromUtf8(c.expected)) << c.text;
    EXPECT_EQ(changed, std::strcmp(c.text, c.expected) != 0) << c.text;
}

const FollowCase kFollow[] = {
    // removal of rows 5 and 6
    {"A4+A5+A7", true, 5, -2, "A4+#REF!+A5"},
    {"$A$7*2", true, 5, -2, "$A$5*2"},
    {"SUM(A2:A10)", true, 5, -2, "SUM(A2:A8)"},
    {"SUM(A5:A10)", true, 5, -2, "SUM(A5:A8)"},
    {"SUM(A2:A6)", true, 5, -2, "SUM(A2:A4)"},
    {"SUM(A5:B6)", true, 5, -2, "SUM(#REF!)"},
    {"SUM(B:B)", true, 5, -2, "SUM(B:B)"},
    {"SUM(4:7)", true, 5, -2, "SUM(4:5)"},
    {"SUM(5:6)", true, 5, -2, "SUM(#REF!)"},
    {"S!A9+s!A1", false, 5, -2, "S!A7+s!A1"},
    {"A9+T!A9", false, 5, -2, "A9+T!A9"},
    {"'الحركة'!A9", true, 5, -2, "'الحركة'!A9"},
    // insertion of three rows before row 4
    {"A3+A4+$A$10", true, 4, 3, "A3+A7+$A$13"},
    {"SUM(A2:A10)", true, 4, 3, "SUM(A2:A13)"},
    {"SUM(A4:A10)", true, 4, 3, "SUM(A7:A13)"},
    {"SUM(A1:A3)", true, 4, 3, "SUM(A1:A3)"},
    {"A1048575", true, 4, 3, "#REF!"},
    {"SUM(A2:A1048576)", true, 4, 3, "SUM(#REF!)"},
};

INSTANTIATE_TEST_SUITE_P(Rows, FollowRows, testing::ValuesIn(kFollow),
                         CaseName::by([](const FollowCase &c) {
                             return QStringLiteral("%1 %2 %3 at %4")
                                        .arg(QString::fromUtf8(c.text),
                                             c.delta < 0 ? QStringLiteral("removing")
                                                         : QStringLiteral("inserting"))
                                        .arg(std::abs(c.delta))
                                        .arg(c.first) +
                                    (c.onS ? QString() : QStringLiteral(" elsewhere"));
                         }));

QString formulasOf(const Worksheet &sheet, int column, int rows)
{
    QStringList out;
    for (int row = 1; row <= rows; ++row) {
        const Value v = sheet.value(row, column);
        out << sheet.formulaText(row, column) + u'=' + (v.isError() ? v.asText() : v.toText());
    }
    return out.join(u' ');
}

// A column filled with one shared formula (C2:C6 = A2*2+$A$2, as Excel stores it): after a
// removal every member has its own text, and the values follow.
TEST(RowMove, SharedFormulaWrittenOut)
{
    struct Case
    {
        int row;
        const char *expected;
    } cases[] = {
        {4, "=A2*2+$A$2=60 =A3*2+$A$2=80 =A4*2+$A$2=120 =A5*2+$A$2=140"},
        {2, "=A2*2+#REF!=#REF! =A3*2+#REF!=#REF! =A4*2+#REF!=#REF! =A5*2+#REF!=#REF!"},
    };
    for (const Case &c : cases) {
        auto book = Workbook::open(QStringLiteral(MAKHZAN_RECALC_DATA "/shared.xlsx"), {});
        ASSERT_TRUE(book.ok());
        Worksheet *sheet = book.value()->Worksheets(1);
        ASSERT_TRUE(sheet->removeRows(c.row, 1).ok());
        EXPECT_EQ(formulasOf(*sheet, 3, 5).section(u' ', 1), QString::fromUtf8(c.expected))
            << "row " << c.row;
        auto saved = book.value()->toPackage();
        ASSERT_TRUE(saved.ok());
        auto back = Workbook::fromPackage(saved.value());
        ASSERT_TRUE(back.ok());
        EXPECT_EQ(formulasOf(*back.value()->Worksheets(1), 3, 5), formulasOf(*sheet, 3, 5));
    }
}

// The same rows inserted or removed by LibreOffice (tests/data/rows/make_rows.py): formulas,
// values, merged blocks and row formats of our saved file agree with LibreOffice's.
struct PeerCase
{
    const char *name;
    int first;
    int delta;
};

class RowsLikeLibreOffice : public testing::TestWithParam<PeerCase>
{
};

TEST_P(RowsLikeLibreOffice, SameWorkbook)
{
    const PeerCase &c = GetParam();
    auto book = Workbook::open(QStringLiteral(MAKHZAN_ROWS_DATA "/rows.xlsx"), {});
    ASSERT_TRUE(book.ok());
    Worksheet *moves = book.value()->Worksheets(1);
    const Status moved =
        c.delta > 0 ? moves->insertRows(c.first, c.delta) : moves->removeRows(c.first, -c.delta);
    ASSERT_TRUE(moved.ok());
    QTemporaryDir dir;
    const QString ours = dir.filePath(QStringLiteral("ours.xlsx"));
    ASSERT_TRUE(book.value()->saveAs(ours, {}).ok());

    TestProcess::Options options;
    options.timeoutMs = 60'000;
    const TestProcess::Run peer = TestProcess::run(
        QStringLiteral("/usr/bin/python3"),
        {QStringLiteral(MAKHZAN_ROWS_DATA "/compare_rows.py"), ours,
         QStringLiteral(MAKHZAN_ROWS_DATA "/rows-%1.xlsx").arg(QLatin1String(c.name))},
        options);
    EXPECT_EQ(peer.exitCode, 0) << peer.out.toStdString() << peer.errors.toStdString();
}

const PeerCase kPeers[] = {
    {"removed", 5, -2},
    {"inserted", 4, 3},
    {"removed-end", 12, -3},
    {"removed-top", 2, -1},
};

std::string peerName(const testing::TestParamInfo<PeerCase> &param)
{
    return QString::fromLatin1(param.param.name).remove(u'-').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Rows, RowsLikeLibreOffice, testing::ValuesIn(kPeers), peerName);

} // namespace
