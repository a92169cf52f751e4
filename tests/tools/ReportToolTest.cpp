// `makhzan-tool report` on the report fixture (tests/data/reports), as a process: the CSV holds
// the figures make_reports.py computed on its own, and the PDF, read back by pdftotext, the
// Arabic title, the shop's header lines and the values in order.
#include "tests/support/PdfText.h"
#include "tests/support/TestProcess.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

const QString kFixture = QStringLiteral(MAKHZAN_REPORTS_DATA "/reports.xlsx");

int runTool(const QStringList &args, QString *err = nullptr)
{
    TestProcess::Options options;
    options.timeoutMs = 60'000;
    const TestProcess::Run tool = TestProcess::run(QStringLiteral(MAKHZAN_TOOL), args, options);
    if (err)
        *err = tool.errors;
    return tool.exitCode;
}

QString number(double n)
{
    return QString::number(n, 'g', 15);
}

TEST(ReportTool, StockCsvAndPdf)
{
    QFile f(QStringLiteral(MAKHZAN_REPORTS_DATA "/expected.json"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QJsonObject expected = QJsonDocument::fromJson(f.readAll())[u"stock"][1].toObject();
    ASSERT_EQ(expected[u"asOf"].toString(), QStringLiteral("2026-12-31"));

    QTemporaryDir dir;
    const QString csv = dir.filePath(QStringLiteral("stock.csv"));
    const QString pdf = dir.filePath(QStringLiteral("stock.pdf"));
    QString err;
    ASSERT_EQ(runTool({QStringLiteral("report"), QStringLiteral("stock"), kFixture,
                       QStringLiteral("--as-of"), QStringLiteral("31/12/2026"),
                       QStringLiteral("--csv"), csv, QStringLiteral("--pdf"), pdf},
                      &err),
              0)
        << err.toStdString();

    QFile file(csv);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
    for (QString &l : lines)
        l.remove(u'"');
    const QJsonArray items = expected[u"items"].toArray();
    ASSERT_GE(lines.size(), items.size() + 3);
    QStringList pdfValues;
    for (qsizetype i = 0; i < items.size(); ++i) {
        const QJsonObject item = items[i].toObject();
        const QStringList fields = lines[i + 2].split(u',');
        ASSERT_EQ(fields.size(), 5) << lines[i + 2].toStdString();
        EXPECT_EQ(fields[0], item[u"code"].toString());
        EXPECT_EQ(fields[2], number(item[u"in"].toDouble())) << fields[0].toStdString();
        EXPECT_EQ(fields[3], number(item[u"out"].toDouble())) << fields[0].toStdString();
        EXPECT_EQ(fields[4], number(item[u"balance"].toDouble())) << fields[0].toStdString();
        pdfValues << fields[0];
    }
    const QStringList total = lines[items.size() + 2].split(u',');
    EXPECT_EQ(total.mid(2),
              (QStringList{number(expected[u"in"].toDouble()), number(expected[u"out"].toDouble()),
                           number(expected[u"balance"].toDouble())}));

    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    const QStringList pages = PdfText::pages(pdf);
    ASSERT_EQ(pages.size(), 1);
    EXPECT_TRUE(
        PdfText::inOrder(pages[0], {QStringLiteral("مخزن الاختبار"), QStringLiteral("شارع التحرير"),
                                    QStringLiteral("تقرير المخزون")}))
        << pages[0].toStdString();
    // the codes down the first column, and the total of balances at the foot
    EXPECT_TRUE(PdfText::inOrder(pages[0], pdfValues + QStringList{QStringLiteral("الإجمالي")}))
        << pages[0].toStdString();
    EXPECT_TRUE(pages[0].contains(number(expected[u"balance"].toDouble())));
    // pdftotext spaces the runs of mixed direction its own way
    EXPECT_TRUE(QString(pages[0]).remove(u' ').contains(QStringLiteral("صفحة1من1")));
}

struct BadCase
{
    const char *name;
    std::vector<const char *> args; // after "report"
};

class ReportToolRefuses : public testing::TestWithParam<BadCase>
{
};

TEST_P(ReportToolRefuses, WithAMessage)
{
    QTemporaryDir dir;
    QStringList args{QStringLiteral("report")};
    for (const char *a : GetParam().args)
        args << (qstrcmp(a, "FILE") == 0  ? kFixture
                 : qstrcmp(a, "OUT") == 0 ? dir.filePath(QStringLiteral("out.csv"))
                                          : QString::fromUtf8(a));
    QString err;
    EXPECT_NE(runTool(args, &err), 0);
    EXPECT_FALSE(err.trimmed().isEmpty());
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("out.csv"))));
}

INSTANTIATE_TEST_SUITE_P(
    Tool, ReportToolRefuses,
    testing::Values(BadCase{"NoOutput", {"stock", "FILE"}},
                    BadCase{"CardWithoutCode", {"card", "FILE", "--csv", "OUT"}},
                    BadCase{"UnknownKind", {"ledger", "FILE", "--csv", "OUT"}},
                    BadCase{"UnreadableDate",
                            {"journal", "FILE", "--from", "yesterday", "--csv", "OUT"}},
                    BadCase{"MissingFile", {"stock", "/nonexistent/zovil.dat", "--csv", "OUT"}}),
    [](const testing::TestParamInfo<BadCase> &tested) { return std::string(tested.param.name); });

} // namespace
