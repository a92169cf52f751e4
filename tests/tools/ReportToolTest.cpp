// `makhzan-tool report` on the report fixture (tests/data/reports), as a process: the CSV holds
// the figures make_reports.py computed on its own after a byte-order mark, its dates in the form
// the settings ask for, and the PDF, read back by pdftotext, the Arabic title, the shop's header
// lines and the values in order. A card of a code that is no item's is refused.
#include "tests/support/PdfText.h"
#include "tests/support/TestProcess.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

const QString kFixture = QStringLiteral(MAKHZAN_REPORTS_DATA "/reports.xlsx");
const QByteArray kByteOrderMark("\xEF\xBB\xBF");

// configFolder: where the tool finds the user's makhzan.ini; empty for the caller's own.
int runTool(const QStringList &args, QString *err = nullptr, const QString &configFolder = {})
{
    TestProcess::Options options;
    options.timeoutMs = 60'000;
    if (!configFolder.isEmpty())
        options.environment.insert(QStringLiteral("XDG_CONFIG_HOME"), configFolder);
    const TestProcess::Run tool = TestProcess::run(QStringLiteral(MAKHZAN_TOOL), args, options);
    if (err)
        *err = tool.errors;
    return tool.exitCode;
}

QString number(double n)
{
    return QString::number(n, 'g', 15);
}

QJsonObject expectedFigures()
{
    QFile f(QStringLiteral(MAKHZAN_REPORTS_DATA "/expected.json"));
    return f.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(f.readAll()).object()
                                       : QJsonObject();
}

// The lines of a report's CSV, quotes taken off, after checking that it opens with the mark.
QStringList csvLines(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QByteArray bytes = file.readAll();
    EXPECT_TRUE(bytes.startsWith(kByteOrderMark)) << bytes.left(8).toHex().toStdString();
    bytes.remove(0, kByteOrderMark.size());
    QStringList lines = QString::fromUtf8(bytes).split(u'\n', Qt::SkipEmptyParts);
    for (QString &l : lines)
        l.remove(u'"');
    return lines;
}

TEST(ReportTool, StockCsvAndPdf)
{
    const QJsonObject expected = expectedFigures()[u"stock"][1].toObject();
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

    const QStringList lines = csvLines(csv);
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

// A card's title names its item by the code as the items table shows it, whatever form of it
// was typed; its closing balance is the one make_reports.py computed for that item.
struct CardCase
{
    const char *name;
    const char *typed;
    const char *title;
    int expectedCard; // in expected.json's cards: the same item, over all its movements
};

class ReportToolCard : public testing::TestWithParam<CardCase>
{
};

TEST_P(ReportToolCard, TitledWithTheCodeAsShown)
{
    const CardCase &c = GetParam();
    const QJsonObject expected = expectedFigures()[u"cards"][c.expectedCard].toObject();
    ASSERT_TRUE(expected[u"from"].isNull() && expected[u"to"].isNull());
    QTemporaryDir dir;
    const QString csv = dir.filePath(QStringLiteral("card.csv"));
    QString err;
    ASSERT_EQ(runTool({QStringLiteral("report"), QStringLiteral("card"), kFixture,
                       QStringLiteral("--code"), QString::fromUtf8(c.typed),
                       QStringLiteral("--csv"), csv},
                      &err),
              0)
        << err.toStdString();
    const QStringList lines = csvLines(csv);
    ASSERT_GE(lines.size(), 4);
    EXPECT_EQ(lines[0].section(u',', 0, 0),
              QStringLiteral("كارت الصنف: ") + QString::fromUtf8(c.title));
    EXPECT_TRUE(QString::fromUtf8(c.title).startsWith(expected[u"itemCode"].toString() + u' '));
    // the total line: closing balance in the last column
    const QStringList total =
        lines.filter(QRegularExpression(QStringLiteral("^الإجمالي,"))).value(0).split(u',');
    ASSERT_EQ(total.size(), 5) << lines.join(u'\n').toStdString();
    EXPECT_EQ(total[4], number(expected[u"closing"].toDouble()));
}

INSTANTIATE_TEST_SUITE_P(
    Tool, ReportToolCard,
    testing::Values(CardCase{"TextCodeWithZeros", "00042", "00042 شاي", 3},
                    CardCase{"TheSameCodeTypedAsANumber", "42", "00042 شاي", 3},
                    CardCase{"NumberInAPaddedFormat", "8", "008 خل", 8},
                    CardCase{"NumberTypedAsItShows", "008", "008 خل", 8}),
    [](const testing::TestParamInfo<CardCase> &tested) { return std::string(tested.param.name); });

// Every date a report shows in the one form makhzan.ini asks for, ISO unless it asks: here the
// journal from 1 February, whose days make_reports.py lists; the rows of a day and its total.
struct FormCase
{
    const char *name;
    const char *setting; // [reports] date-form; null for none
    const char *qtFormat;
};

class ReportToolDates : public testing::TestWithParam<FormCase>
{
};

TEST_P(ReportToolDates, InTheFormOfTheSetting)
{
    const FormCase &c = GetParam();
    const QJsonObject expected = expectedFigures()[u"journal"][1].toObject();
    ASSERT_EQ(expected[u"from"].toString(), QStringLiteral("2026-02-01"));
    QTemporaryDir dir;
    const QString config = dir.filePath(QStringLiteral("config"));
    ASSERT_TRUE(QDir().mkpath(config + QStringLiteral("/makhzan")));
    if (c.setting) {
        QFile ini(config + QStringLiteral("/makhzan/makhzan.ini"));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write(QByteArray("[reports]\ndate-form=") + c.setting + '\n');
    }
    const QString csv = dir.filePath(QStringLiteral("journal.csv"));
    QString err;
    ASSERT_EQ(runTool({QStringLiteral("report"), QStringLiteral("journal"), kFixture,
                       QStringLiteral("--from"), QStringLiteral("2026-02-01"),
                       QStringLiteral("--csv"), csv},
                      &err, config),
              0)
        << err.toStdString();
    const auto shown = [&c](const QString &iso) {
        return QDate::fromString(iso, Qt::ISODate).toString(QString::fromUtf8(c.qtFormat));
    };
    QStringList want{QStringLiteral("من ") + shown(QStringLiteral("2026-02-01"))};
    for (const QJsonValue &v : expected[u"days"].toArray()) {
        const QJsonObject day = v.toObject();
        for (qsizetype i = 0; i < day[u"rows"].toArray().size(); ++i)
            want << shown(day[u"date"].toString());
        want << QStringLiteral("إجمالي ") + shown(day[u"date"].toString());
    }
    const QStringList lines = csvLines(csv);
    ASSERT_GE(lines.size(), want.size() + 1);
    QStringList got{lines[0].section(u',', 1, 1)}; // the range, after the title
    for (qsizetype i = 2; i < want.size() + 1; ++i)
        got << lines[i].section(u',', 0, 0);
    EXPECT_EQ(got, want);
}

INSTANTIATE_TEST_SUITE_P(Tool, ReportToolDates,
                         testing::Values(FormCase{"Unset", nullptr, "yyyy-MM-dd"},
                                         FormCase{"Iso", "iso", "yyyy-MM-dd"},
                                         FormCase{"DayFirst", "day-first", "dd/MM/yyyy"},
                                         FormCase{"MonthFirst", "month-first", "MM/dd/yyyy"}),
                         [](const testing::TestParamInfo<FormCase> &tested) {
                             return std::string(tested.param.name);
                         });

struct BadCase
{
    const char *name;
    std::vector<const char *> args; // after "report"
    const char *says = nullptr;     // in the message, when it matters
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
                 : qstrcmp(a, "PDF") == 0 ? dir.filePath(QStringLiteral("out.pdf"))
                                          : QString::fromUtf8(a));
    QString err;
    EXPECT_NE(runTool(args, &err), 0);
    EXPECT_FALSE(err.trimmed().isEmpty());
    if (GetParam().says) {
        EXPECT_TRUE(err.contains(QString::fromUtf8(GetParam().says))) << err.toStdString();
    }
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("out.csv"))));
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("out.pdf"))));
}

INSTANTIATE_TEST_SUITE_P(
    Tool, ReportToolRefuses,
    testing::Values(BadCase{"NoOutput", {"stock", "FILE"}},
                    BadCase{"CardWithoutCode", {"card", "FILE", "--csv", "OUT"}},
                    BadCase{"CardOfANumberNoItemHas",
                            {"card", "FILE", "--code", "99", "--csv", "OUT", "--pdf", "PDF"},
                            "لا يوجد صنف بهذا الكود"},
                    BadCase{"CardOfATextNoItemHas",
                            {"card", "FILE", "--code", "ZZ-9", "--csv", "OUT"},
                            "لا يوجد صنف بهذا الكود"},
                    BadCase{"UnknownKind", {"ledger", "FILE", "--csv", "OUT"}},
                    BadCase{"UnreadableDate",
                            {"journal", "FILE", "--from", "yesterday", "--csv", "OUT"}},
                    BadCase{"MissingFile", {"stock", "/nonexistent/zovil.dat", "--csv", "OUT"}}),
    [](const testing::TestParamInfo<BadCase> &tested) { return std::string(tested.param.name); });

} // namespace
