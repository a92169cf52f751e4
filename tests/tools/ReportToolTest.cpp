// `makhzan-tool report` on the report fixture (tests/data/reports), as a process: the CSV holds
// the figures make_reports.py computed on its own after a byte-order mark, its dates in the form
// the settings ask for, and the PDF, read back by pdftotext, the Arabic title, the shop's header
// lines and the values in order. A card of a code that is no item's is refused. On a shop's year
// (tests/data/reports-print) every code and figure of the CSV is found whole on paper, inside
// its column as the grid lines drawn on the page bound it.
#include "tests/support/PdfText.h"
#include "tests/support/TestProcess.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSizeF>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>

namespace {

const QString kFixture = QStringLiteral(MAKHZAN_REPORTS_DATA "/reports.xlsx");
const QByteArray kByteOrderMark("\xEF\xBB\xBF");
const QString kYear = QStringLiteral(MAKHZAN_REPORTS_PRINT_DATA "/reports-print.xlsx");
const QString kTooWide = QStringLiteral(MAKHZAN_REPORTS_PRINT_DATA "/too-wide.xlsx");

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

// --- A shop's year on paper -----------------------------------------------------------------

// A word as pdftotext -bbox finds it: its page (from 0), its box in points from the page's top
// left, and its text with Arabic presentation forms read as plain letters.
struct Word
{
    int page = 0;
    double xMin = 0, yMin = 0, xMax = 0, yMax = 0;
    QString text;
};

QString plainText(const QString &text)
{
    // pdftotext marks runs of each direction; the reports isolate negative numbers
    static const QRegularExpression controls(
        QStringLiteral("[\u200e\u200f\u202a-\u202e\u2066-\u2069]"));
    return text.normalized(QString::NormalizationForm_KC).remove(controls);
}

// The words of each page, top to bottom, and the pages' size in points.
std::vector<std::vector<Word>> pdfWords(const QString &pdf, QSizeF *pageSize)
{
    TestProcess::Options options;
    options.timeoutMs = 120'000;
    const TestProcess::Run p = TestProcess::run(
        QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")}, options);
    if (p.exitCode != 0)
        return {};
    QXmlStreamReader xml(p.out);
    std::vector<std::vector<Word>> pages;
    int page = -1;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == u"page") {
            ++page;
            pages.emplace_back();
            *pageSize = QSizeF(xml.attributes().value(QLatin1String("width")).toDouble(),
                               xml.attributes().value(QLatin1String("height")).toDouble());
        } else if (xml.name() == u"word" && page >= 0) {
            const auto at = [&xml](const char *name) {
                return xml.attributes().value(QLatin1String(name)).toDouble();
            };
            Word w{page, at("xMin"), at("yMin"), at("xMax"), at("yMax"), {}};
            w.text = plainText(xml.readElementText());
            if (!w.text.isEmpty())
                pages.back().push_back(w);
        }
    }
    for (auto &words : pages) {
        std::stable_sort(words.begin(), words.end(),
                         [](const Word &a, const Word &b) { return a.yMin < b.yMin; });
    }
    return pages;
}

// The fields of a CSV file, every field quoted, as ReportTable writes it.
std::vector<QStringList> csvRows(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QString text = QString::fromUtf8(f.readAll());
    std::vector<QStringList> rows(1);
    QString field;
    bool quoted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            if (c == u'"' && i + 1 < text.size() && text[i + 1] == u'"')
                field += text[++i];
            else if (c == u'"')
                quoted = false;
            else
                field += c;
        } else if (c == u'"') {
            quoted = true;
        } else if (c == u',') {
            rows.back() << field;
            field.clear();
        } else if (c == u'\n') {
            rows.back() << field;
            field.clear();
            rows.emplace_back();
        } else if (c != u'\r' && c != QChar(0xFEFF)) {
            field += c;
        }
    }
    if (rows.back().isEmpty())
        rows.pop_back();
    return rows;
}

bool sameLine(const Word &a, double yMin, double yMax)
{
    return std::min(a.yMax, yMax) - std::max(a.yMin, yMin) >
           0.5 * std::min(a.yMax - a.yMin, yMax - yMin);
}

// The words of a page on the line [yMin, yMax] that reach into [lo, hi], left to right.
std::vector<const Word *> wordsIn(const std::vector<Word> &words, double yMin, double yMax,
                                  double lo, double hi)
{
    std::vector<const Word *> out;
    for (const Word &w : words) {
        if (sameLine(w, yMin, yMax) && w.xMax > lo && w.xMin < hi)
            out.push_back(&w);
    }
    std::sort(out.begin(), out.end(),
              [](const Word *a, const Word *b) { return a->xMin < b->xMin; });
    return out;
}

// A line's words read from the right: pdftotext gives Arabic a word a letter, left to right,
// and a run of digits as one word.
QString fromTheRight(const std::vector<const Word *> &found)
{
    QString text;
    for (const Word *w : found)
        text.prepend(w->text);
    return text;
}

// Whether the words are the text whole (one word or a run of words) and lie inside [lo, hi].
// A date's parts may stand in either order: how a right-to-left page orders them is no matter
// of the columns.
bool wholeInside(const std::vector<const Word *> &found, const QString &text, double lo, double hi)
{
    if (found.empty())
        return false;
    QString leftToRight;
    for (const Word *w : found) {
        if (w->xMin < lo || w->xMax > hi)
            return false;
        leftToRight += w->text;
    }
    const QString want = QString(text).remove(u' ');
    if (leftToRight == want || fromTheRight(found) == want)
        return true;
    static const QRegularExpression date(QStringLiteral("^[0-9]+(-[0-9]+)+$"));
    if (!date.match(want).hasMatch())
        return false;
    QStringList parts = leftToRight.split(u'-');
    std::reverse(parts.begin(), parts.end());
    return parts.join(u'-') == want;
}

QString describe(const std::vector<const Word *> &found)
{
    QStringList out;
    for (const Word *w : found)
        out << QStringLiteral("%1[%2..%3]")
                   .arg(w->text)
                   .arg(w->xMin, 0, 'f', 1)
                   .arg(w->xMax, 0, 'f', 1);
    return out.join(u' ');
}

// The x of the grid's vertical lines in a band of each page, in points, right to left: the page
// drawn by pdftoppm in grey without smoothing, where a line is a column of pixels of the grid's
// grey from the band's top to its bottom.
constexpr int kDpi = 144;
constexpr double kPixel = 72.0 / kDpi; // in points

std::vector<std::vector<double>> gridLines(const QString &pdf, const QString &dir, double yMin,
                                           double yMax, double pageWidth)
{
    const double scale = kDpi / 72.0;
    const int top = int(std::ceil(yMin * scale)), bottom = int(std::floor(yMax * scale));
    TestProcess::Options options;
    options.timeoutMs = 300'000;
    const TestProcess::Run p =
        TestProcess::run(QStringLiteral("pdftoppm"),
                         {QStringLiteral("-r"), QString::number(kDpi), QStringLiteral("-gray"),
                          QStringLiteral("-aa"), QStringLiteral("no"), QStringLiteral("-aaVector"),
                          QStringLiteral("no"), QStringLiteral("-x"), QStringLiteral("0"),
                          QStringLiteral("-y"), QString::number(top), QStringLiteral("-W"),
                          QString::number(int(std::ceil(pageWidth * scale))), QStringLiteral("-H"),
                          QString::number(bottom - top), pdf, dir + QStringLiteral("/band")},
                         options);
    if (p.exitCode != 0)
        return {};
    std::vector<std::vector<double>> pages;
    const QStringList files =
        QDir(dir).entryList({QStringLiteral("band-*.pgm")}, QDir::Files, QDir::Name);
    for (const QString &name : files) {
        QFile f(dir + u'/' + name);
        if (!f.open(QIODevice::ReadOnly))
            return {};
        const QByteArray data = f.readAll();
        // "P5", width, height, 255, one white space, then the grey bytes row by row
        QList<QByteArray> head;
        qsizetype at = 0;
        while (head.size() < 4 && at < data.size()) {
            while (at < data.size() && std::isspace(uchar(data[at])))
                ++at;
            const qsizetype start = at;
            while (at < data.size() && !std::isspace(uchar(data[at])))
                ++at;
            head << data.mid(start, at - start);
        }
        ++at;
        const int width = head.value(1).toInt(), height = head.value(2).toInt();
        if (head.value(0) != "P5" || data.size() - at < qsizetype(width) * height)
            return {};
        std::vector<double> lines;
        int runStart = -1;
        for (int x = 0; x <= width; ++x) {
            bool line = x < width && height > 0;
            for (int y = 0; line && y < height; ++y)
                line = std::abs(int(uchar(data[at + qsizetype(y) * width + x])) - 170) <= 25;
            if (line && runStart < 0)
                runStart = x;
            if (!line && runStart >= 0) {
                lines.push_back((runStart + x) / 2.0 / scale);
                runStart = -1;
            }
        }
        std::reverse(lines.begin(), lines.end());
        pages.push_back(lines);
    }
    return pages;
}

bool isFigure(const QString &cell)
{
    static const QRegularExpression figure(QStringLiteral("^-?[0-9]+(\\.[0-9]+)?$"));
    return figure.match(cell).hasMatch();
}

struct PrintCase
{
    const char *name;
    const char *file;               // in tests/data/reports-print
    std::vector<const char *> args; // after "report KIND FILE"
    int nameColumn;                 // whose names may wrap or be shortened; -1: none
    int minPages;
    bool titleWraps; // the title is wider than the page
    bool landscape;  // the codes stand whole only across a landscape page
};

class ReportOnPaper : public testing::TestWithParam<PrintCase>
{
};

TEST_P(ReportOnPaper, EveryCodeAndFigureWholeInItsColumn)
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty() ||
        QStandardPaths::findExecutable(QStringLiteral("pdftoppm")).isEmpty())
        GTEST_SKIP() << "pdftotext and pdftoppm (poppler-utils) are not installed";
    const PrintCase &c = GetParam();
    QTemporaryDir dir;
    const QString csv = dir.filePath(QStringLiteral("report.csv"));
    const QString pdf = dir.filePath(QStringLiteral("report.pdf"));
    QStringList args{QStringLiteral("report"), QString::fromUtf8(c.args[0]),
                     QStringLiteral(MAKHZAN_REPORTS_PRINT_DATA "/") + QString::fromUtf8(c.file)};
    for (size_t i = 1; i < c.args.size(); ++i)
        args << QString::fromUtf8(c.args[i]);
    QString err;
    ASSERT_EQ(
        runTool(args + QStringList{QStringLiteral("--csv"), csv, QStringLiteral("--pdf"), pdf},
                &err),
        0)
        << err.toStdString();

    // the CSV is what must appear: title and range, the headings, then the rows
    const std::vector<QStringList> table = csvRows(csv);
    ASSERT_GE(table.size(), 3u);
    const QStringList headings = table[1];
    const int columns = int(headings.size());
    QSizeF pageSize;
    const std::vector<std::vector<Word>> pages = pdfWords(pdf, &pageSize);
    const double pageWidth = pageSize.width();
    EXPECT_EQ(pageSize.width() > pageSize.height(), c.landscape);
    const int pageCount = int(pages.size());
    ASSERT_GE(pageCount, c.minPages);

    // each page's heading line: the line that reads the headings from the right, and nothing else
    const QString headingText = headings.join(QString()).remove(u' ');
    std::vector<std::pair<double, double>> headingLine(size_t(pageCount), {-1, -1});
    for (int p = 0; p < pageCount; ++p) {
        for (const Word &w : pages[size_t(p)]) {
            const auto line = wordsIn(pages[size_t(p)], w.yMin, w.yMax, -1e9, 1e9);
            if (fromTheRight(line) == headingText) {
                headingLine[size_t(p)] = {w.yMin, w.yMax};
                break;
            }
        }
        ASSERT_GE(headingLine[size_t(p)].first, 0) << "no headings on page " << p + 1;
        ASSERT_NEAR(headingLine[size_t(p)].first, headingLine[0].first, 0.5) << "page " << p + 1;
    }

    // the columns' boxes from the grid lines between the headings (the middle of their line),
    // the same on every page
    const double third = (headingLine[0].second - headingLine[0].first) / 3;
    const std::vector<std::vector<double>> lines = gridLines(
        pdf, dir.path(), headingLine[0].first + third, headingLine[0].second - third, pageWidth);
    ASSERT_EQ(int(lines.size()), pageCount);
    for (int p = 0; p < pageCount; ++p) {
        ASSERT_EQ(int(lines[size_t(p)].size()), columns + 1) << "page " << p + 1;
        for (int k = 0; k <= columns; ++k)
            ASSERT_NEAR(lines[size_t(p)][size_t(k)], lines[0][size_t(k)], 0.5);
    }
    const std::vector<double> &edge = lines[0]; // edge[c] right of column c, edge[c + 1] left

    // every heading whole in its box on every page
    for (int p = 0; p < pageCount; ++p) {
        for (int k = 0; k < columns; ++k) {
            const auto found =
                wordsIn(pages[size_t(p)], headingLine[size_t(p)].first,
                        headingLine[size_t(p)].second, edge[size_t(k + 1)], edge[size_t(k)]);
            EXPECT_TRUE(wholeInside(found, headings[k], edge[size_t(k + 1)], edge[size_t(k)]))
                << "page " << p + 1 << ", heading " << headings[k].toStdString() << ": "
                << describe(found).toStdString();
        }
    }

    // row by row, down the pages: every code and figure whole, inside its column's box (a
    // label of a total may run on over the empty cells after it), all on one line of one page
    struct Token
    {
        QString text;
        double lo, hi;
    };
    int page = 0;
    double below = headingLine[0].second;
    int checked = 0;
    for (size_t r = 2; r < table.size(); ++r) {
        const QStringList &cells = table[r];
        std::vector<Token> tokens;
        for (int k = 0; k < columns && k < cells.size(); ++k) {
            const QString &cell = cells[k];
            if (cell.isEmpty() || cell.contains(u' ') || (k == c.nameColumn && !isFigure(cell)))
                continue;
            int last = k;
            while (!isFigure(cell) && last + 1 < cells.size() && cells[last + 1].isEmpty())
                ++last;
            tokens.push_back({cell, edge[size_t(last + 1)], edge[size_t(k)]});
        }
        if (tokens.empty())
            continue;
        const auto onLine = [&tokens](const std::vector<Word> &words, const Word &w) {
            return std::all_of(tokens.begin(), tokens.end(), [&](const Token &t) {
                return wholeInside(wordsIn(words, w.yMin, w.yMax, t.lo, t.hi), t.text, t.lo, t.hi);
            });
        };
        bool placed = false;
        for (int p = page; p < pageCount && !placed; ++p) {
            for (const Word &w : pages[size_t(p)]) {
                if ((p == page && w.yMin <= below) || w.yMin <= headingLine[size_t(p)].second ||
                    w.xMax <= tokens[0].lo || w.xMin >= tokens[0].hi ||
                    !onLine(pages[size_t(p)], w))
                    continue;
                placed = true;
                page = p;
                below = (w.yMin + w.yMax) / 2;
                checked += int(tokens.size());
                break;
            }
        }
        if (!placed) {
            QString seen;
            for (const Word &w : pages[size_t(page)]) {
                if (w.yMin > below && w.xMax > tokens[0].lo && w.xMin < tokens[0].hi) {
                    for (const Token &t : tokens)
                        seen += t.text + QStringLiteral(": ") +
                                describe(wordsIn(pages[size_t(page)], w.yMin, w.yMax, t.lo, t.hi)) +
                                QStringLiteral("; ");
                    break;
                }
            }
            FAIL() << "row " << r - 1 << " (" << cells.join(u',').toStdString()
                   << ") is not whole in its columns after page " << page + 1
                   << "; the next line there has " << seen.toStdString();
        }
    }
    EXPECT_GT(checked, int(table.size()));

    // the page's top lines, the title among them, within the table's width on the first page
    QString top;
    std::vector<double> topLines;
    for (const Word &w : pages[0]) {
        if (w.yMax > headingLine[0].first)
            continue;
        // these lines reach the table's edges, known to the grid's pixel
        EXPECT_GE(w.xMin, edge.back() - kPixel) << w.text.toStdString();
        EXPECT_LE(w.xMax, edge.front() + kPixel) << w.text.toStdString();
        if (std::none_of(topLines.begin(), topLines.end(),
                         [&w](double y) { return std::abs(y - w.yMin) < 1; })) {
            topLines.push_back(w.yMin);
            top += fromTheRight(wordsIn(pages[0], w.yMin, w.yMax, -1e9, 1e9)) + u'\n';
        }
    }
    top.remove(u':');
    for (const QString &word : plainText(table[0][0]).split(u' ', Qt::SkipEmptyParts))
        EXPECT_TRUE(top.contains(QString(word).remove(u':')))
            << word.toStdString() << " not in " << top.toStdString();
    if (c.titleWraps) {
        EXPECT_GE(topLines.size(), 6u) << "header texts, the title on two lines or more, range";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Year, ReportOnPaper,
    testing::Values(
        PrintCase{
            "Stock", "reports-print.xlsx", {"stock", "--as-of", "2025-12-31"}, 1, 3, false, false},
        PrintCase{"Journal", "reports-print.xlsx", {"journal"}, 2, 10, false, false},
        PrintCase{"CardOfALongName",
                  "reports-print.xlsx",
                  {"card", "--code", "1192"},
                  -1,
                  2,
                  true,
                  false},
        PrintCase{"WideCodesStock",
                  "wide-codes.xlsx",
                  {"stock", "--as-of", "2025-12-31"},
                  1,
                  1,
                  false,
                  true},
        PrintCase{"WideCodesJournal", "wide-codes.xlsx", {"journal"}, 2, 1, false, true}),
    [](const testing::TestParamInfo<PrintCase> &tested) { return std::string(tested.param.name); });

// The CSV the paper is checked against holds the figures make_reports_print.py computed.
TEST(ReportOnPaper, CsvHoldsTheScriptsFigures)
{
    QFile f(QStringLiteral(MAKHZAN_REPORTS_PRINT_DATA "/expected.json"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QJsonObject expected = QJsonDocument::fromJson(f.readAll()).object();
    QTemporaryDir dir;
    const QString stockCsv = dir.filePath(QStringLiteral("stock.csv"));
    const QString cardCsv = dir.filePath(QStringLiteral("card.csv"));
    const QString journalCsv = dir.filePath(QStringLiteral("journal.csv"));
    QString err;
    ASSERT_EQ(runTool({QStringLiteral("report"), QStringLiteral("stock"), kYear,
                       QStringLiteral("--as-of"), QStringLiteral("2025-12-31"),
                       QStringLiteral("--csv"), stockCsv},
                      &err),
              0)
        << err.toStdString();
    ASSERT_EQ(
        runTool({QStringLiteral("report"), QStringLiteral("card"), kYear, QStringLiteral("--code"),
                 QStringLiteral("1192"), QStringLiteral("--csv"), cardCsv},
                &err),
        0)
        << err.toStdString();
    ASSERT_EQ(runTool({QStringLiteral("report"), QStringLiteral("journal"), kYear,
                       QStringLiteral("--csv"), journalCsv},
                      &err),
              0)
        << err.toStdString();

    const QJsonObject stock = expected[u"stock"].toObject();
    const QJsonArray items = stock[u"items"].toArray();
    const std::vector<QStringList> stockRows = csvRows(stockCsv);
    ASSERT_GE(stockRows.size(), size_t(items.size()) + 3);
    for (qsizetype i = 0; i < items.size(); ++i) {
        const QJsonObject item = items[i].toObject();
        EXPECT_EQ(stockRows[size_t(i) + 2],
                  (QStringList{item[u"code"].toString(), stockRows[size_t(i) + 2].value(1),
                               item[u"in"].toString(), item[u"out"].toString(),
                               item[u"balance"].toString()}));
    }
    EXPECT_EQ(stockRows[size_t(items.size()) + 2].mid(2),
              (QStringList{stock[u"in"].toString(), stock[u"out"].toString(),
                           stock[u"balance"].toString()}));

    // the card: carried 0, then a line a movement with its running balance, then the totals
    const QJsonArray lines = expected[u"card"][u"lines"].toArray();
    const std::vector<QStringList> cardRows = csvRows(cardCsv);
    ASSERT_GE(cardRows.size(), size_t(lines.size()) + 4);
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QJsonObject line = lines[i].toObject();
        EXPECT_EQ(cardRows[size_t(i) + 3],
                  (QStringList{line[u"date"].toString(), QString::number(line[u"row"].toInt()),
                               line[u"in"].toString(), line[u"out"].toString(),
                               line[u"balance"].toString()}));
    }
    EXPECT_EQ(cardRows[size_t(lines.size()) + 3].value(4),
              expected[u"card"][u"closing"].toString());

    // the journal: a line a movement and a total a day, then the whole total
    const QJsonObject journal = expected[u"journal"].toObject();
    const std::vector<QStringList> journalRows = csvRows(journalCsv);
    ASSERT_EQ(journalRows.size(), size_t(journal[u"lines"].toInt() + journal[u"days"].toInt() + 3));
    EXPECT_EQ(journalRows.back().mid(3),
              (QStringList{journal[u"in"].toString(), journal[u"out"].toString()}));
}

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
        args << (qstrcmp(a, "FILE") == 0       ? kFixture
                 : qstrcmp(a, "TOO-WIDE") == 0 ? kTooWide
                 : qstrcmp(a, "OUT") == 0      ? dir.filePath(QStringLiteral("out.csv"))
                 : qstrcmp(a, "PDF") == 0      ? dir.filePath(QStringLiteral("out.pdf"))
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
                    BadCase{"MissingFile", {"stock", "/nonexistent/zovil.dat", "--csv", "OUT"}},
                    // a code no page holds whole, even landscape at 6 points: no PDF rather
                    // than a cut one
                    BadCase{"TooWideForThePage", {"stock", "TOO-WIDE", "--pdf", "OUT"}}),
    [](const testing::TestParamInfo<BadCase> &tested) { return std::string(tested.param.name); });

} // namespace
