// The figures the program shows for workbooks that other programs wrote (LibreOffice, openpyxl)
// and for random workbooks, against expected_figures.py: the same rules written again in Python,
// reading the file with openpyxl. Nothing of our reader or our matching is in the expectation.

#include "spreadsheet/base/Error.h"
#include "spreadsheet/book/Application.h"
#include "workbook/CodeTotals.h"
#include "workbook/ItemFigures.h"
#include "workbook/StockLayout.h"
#include "workbook/StockSession.h"
#include "workbook/SummaryRefresh.h"

#include "tests/support/CaseName.h"
#include "tests/support/TestProcess.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using spreadsheet::RuntimeError;
using spreadsheet::Value;

namespace {

const QString kCorpus = QStringLiteral(MAKHZAN_CORPUS);

// One parameter of the suite: either a corpus file with its password, or a random workbook
// identified by its seed alone. Seed 0 marks a corpus file, so every random seed must be nonzero.
struct CorpusCase
{
    QString file; // in the corpus folder; empty for a random workbook
    QString password;
    int seed = 0;
};

// Lets gtest print a failing parameter as its seed or its file name.
void PrintTo(const CorpusCase &c, std::ostream *os)
{
    *os << (c.seed ? "random seed " + std::to_string(c.seed) : c.file.toStdString());
}

// Corpus files come from the keys of passwords.json, each paired with its password, which is empty
// for a file without one. If that file can't be opened, only the four random workbooks are tested.
std::vector<CorpusCase> corpusCases()
{
    std::vector<CorpusCase> cases;
    QFile f(kCorpus + QStringLiteral("/passwords.json"));
    if (f.open(QIODevice::ReadOnly)) {
        const QJsonObject passwords = QJsonDocument::fromJson(f.readAll()).object();
        for (auto it = passwords.begin(); it != passwords.end(); ++it)
            cases.push_back({it.key(), it.value().toString(), 0});
    }
    // Random workbooks follow the corpus files in the suite. random_workbook.py writes them later
    // from these seeds.
    for (int seed : {1, 2, 3, 20261213})
        cases.push_back({QString(), QString(), seed});
    return cases;
}

// Runs a script with the configured Python and returns its standard output as UTF-8. A nonzero
// exit is recorded as a test failure with the script's error output, and the function then returns
// an empty array, which parses to an empty JSON object.
QByteArray runPython(const QStringList &arguments)
{
    TestProcess::Options options;
    options.timeoutMs = 300'000;
    const TestProcess::Run python =
        TestProcess::run(QStringLiteral(MAKHZAN_PYTHON), arguments, options);
    if (python.exitCode != 0) {
        ADD_FAILURE() << "python " << arguments.join(u' ').toStdString() << ": "
                      << python.errors.toStdString();
        return {};
    }
    return python.out.toUtf8();
}

QString jsonText(const QJsonValue &v)
{
    return v.toString();
}

// The item code as a user picks it: typed into the selection cell.
void select(const StockSession &session, const QString &code)
{
    // ItemFigures reads its figures afterwards without being given a code, so they are worked out
    // for whatever this cell holds.
    session.itemsSheet()->Range(StockLayout::kSelectionCell).setValue(code);
}

// A random workbook is written and every expectation computed once per run: three tests read
// each.
struct Prepared
{
    QString path;
    QJsonObject expected;
};

// Returns the cached preparation for a case, keyed by the seed written as a number or by the file
// name. The first call for a key writes the random workbook if there is one, then runs
// expected_figures.py on the file, passing --password only when the case has one.
const Prepared &prepare(const CorpusCase &c)
{
    // Static, so the random files outlive each test and stay until the program ends. Every test of
    // a case reuses the same file.
    static QTemporaryDir randomFolder;
    static QHash<QString, Prepared> done;
    const QString key = c.seed ? QString::number(c.seed) : c.file;
    if (const auto it = done.constFind(key); it != done.cend())
        return it.value();
    Prepared p;
    if (c.seed) {
        p.path = randomFolder.filePath(QStringLiteral("random-%1.xlsx").arg(c.seed));
        // Its output is not needed; runPython reports any failure.
        runPython(
            {kCorpus + QStringLiteral("/random_workbook.py"), QString::number(c.seed), p.path});
    } else {
        p.path = kCorpus + u'/' + c.file;
    }
    QStringList args{kCorpus + QStringLiteral("/expected_figures.py"), p.path};
    if (!c.password.isEmpty())
        args << QStringLiteral("--password") << c.password;
    p.expected = QJsonDocument::fromJson(runPython(args)).object();
    // Stores the result and returns a reference to the copy held in the hash. SetUp copies the
    // fields straight away.
    return *done.insert(key, p);
}

class Corpus : public testing::TestWithParam<CorpusCase>
{
protected:
    void SetUp() override
    {
        const CorpusCase &c = GetParam();
        ASSERT_TRUE(m_folder.isValid());
        const Prepared &prepared = prepare(c);
        m_path = prepared.path;
        m_expected = prepared.expected;
        // An empty object means a script failed or printed no JSON object. The case stops here
        // rather than comparing against nothing.
        ASSERT_FALSE(m_expected.isEmpty());

        auto opened = spreadsheet::Workbook::open(m_path, c.password, &m_app);
        ASSERT_TRUE(opened.ok()) << opened.error().message().toStdString();
        m_app.Workbooks().add(std::move(opened).value());
        // Sheets are bound only after the workbook is in m_app, the application the session was
        // built on.
        m_session.bindSheets();
    }
    // Called before the members are destroyed, while m_app and its workbook still exist.
    void TearDown() override { m_session.release(); }

    QTemporaryDir m_folder;
    QString m_path;
    QJsonObject m_expected;
    spreadsheet::Application m_app;
    // Declared after m_app, so it is built after the application and destroyed before it.
    StockSession m_session{&m_app};
};

TEST_P(Corpus, TablesAndHeaderTexts)
{
    EXPECT_EQ(m_session.itemsSheet()->Name(), jsonText(m_expected[u"items_sheet"]));
    EXPECT_EQ(m_session.movementsSheet()->Name(), jsonText(m_expected[u"movements_sheet"]));
    const QJsonArray header = m_expected[u"header"].toArray();
    ASSERT_EQ(header.size(), 6);
    // Checks rows 1 to 6 of column A against the six expected texts. A null entry in the JSON must
    // match a cell holding an error value.
    for (int row = 1; row <= 6; ++row) {
        const Value v = m_session.itemsSheet()->value(row, 1);
        if (header[row - 1].isNull())
            EXPECT_TRUE(v.isError()) << "A" << row;
        else
            EXPECT_EQ(v.toText(), jsonText(header[row - 1])) << "A" << row;
    }
}

TEST_P(Corpus, BalanceAndNameOfEveryCode)
{
    const QJsonArray probes = m_expected[u"probes"].toArray();
    ASSERT_FALSE(probes.isEmpty());
    for (const QJsonValue &p : probes) {
        const QJsonObject probe = p.toObject();
        const QString code = jsonText(probe[u"code"]);
        SCOPED_TRACE("code \"" + code.toStdString() + "\"");

        // Typed input stores what the Python rule says.
        const Value typed = Value::fromTyped(code);
        const QJsonValue value = probe[u"value"];
        if (value.isNull())
            EXPECT_TRUE(typed.isEmpty());
        else if (value.isString())
            EXPECT_EQ(typed, Value::text(value.toString()));
        else
            EXPECT_EQ(typed, Value::number(value.toDouble()));

        select(m_session, code);
        // When the expectation marks the balance as an error, currentBalance must throw, and the
        // totals are not checked.
        if (probe[u"balance_error"].toBool()) {
            EXPECT_THROW((void)ItemFigures::currentBalance(m_session), RuntimeError);
        } else {
            // Totals are looked up by the converted value, not by the typed string.
            const auto totals = m_session.totals()->totalsFor(typed);
            EXPECT_EQ(totals.incoming, probe[u"incoming"].toDouble());
            EXPECT_EQ(totals.outgoing, probe[u"outgoing"].toDouble());
            EXPECT_EQ(ItemFigures::currentBalance(m_session),
                      spreadsheet::formatNumber(probe[u"balance"].toDouble()));
        }
        // A missing name and a name that is an error value both make itemName throw.
        if (probe[u"name"].isNull() || probe[u"name_error"].toBool())
            EXPECT_THROW((void)ItemFigures::itemName(m_session), RuntimeError);
        else
            EXPECT_EQ(ItemFigures::itemName(m_session), jsonText(probe[u"name"]));
    }
}

TEST_P(Corpus, SummaryRefresh)
{
    const QJsonArray rows = m_expected[u"summary"].toArray();
    ASSERT_GE(rows.size(), 119);
    // Rows are refreshed in order and an error value stops the refresh where it stands.
    qsizetype valid = rows.size();
    // valid becomes the index of the first row marked as an error, or the row count if none is.
    // For instance, with an error at index 3, only rows 0 to 2 are compared below and the refresh
    // must throw.
    for (qsizetype i = 0; i < rows.size(); ++i) {
        if (rows[i].toObject()[u"error"].toBool()) {
            valid = i;
            break;
        }
    }
    spreadsheet::Worksheet *items = m_session.itemsSheet();
    // Below row 120 a row without a code is left alone: count its figures before and after.
    auto uncodedFigures = [items] {
        int n = 0;
        // Walks the balance column from the row after the fixed summary rows to the last sheet
        // row, counting the reported rows whose code cell is empty.
        items->forEachValue(StockLayout::kItemBalance, StockLayout::kSummaryFixedLastRow + 1,
                            spreadsheet::kMaxRows, [&](int row, const Value &) {
                                n += items->value(row, StockLayout::kItemCode).isEmpty();
                            });
        return n;
    };
    // Counted before the refresh, so a refresh that fills or clears figures in uncoded rows
    // changes the count.
    const int uncodedBefore = uncodedFigures();
    if (valid < rows.size())
        EXPECT_THROW(SummaryRefresh::run(m_session), RuntimeError);
    else
        EXPECT_NO_THROW(SummaryRefresh::run(m_session));
    EXPECT_EQ(uncodedFigures(), uncodedBefore);
    // Only rows before the first error are compared, as numbers, for incoming, outgoing and
    // balance.
    for (qsizetype i = 0; i < valid; ++i) {
        const QJsonObject r = rows[i].toObject();
        const int row = r[u"row"].toInt();
        SCOPED_TRACE("row " + std::to_string(row));
        EXPECT_EQ(items->value(row, StockLayout::kItemIncoming),
                  Value::number(r[u"incoming"].toDouble()));
        EXPECT_EQ(items->value(row, StockLayout::kItemOutgoing),
                  Value::number(r[u"outgoing"].toDouble()));
        EXPECT_EQ(items->value(row, StockLayout::kItemBalance),
                  Value::number(r[u"balance"].toDouble()));
    }
}

// Our save marks the tables where the file had no marks (and keeps the marks it had), in a form
// that openpyxl reads back to the same two worksheets.
TEST_P(Corpus, SavedFileCarriesTheMarks)
{
    // Saved in the test's own temporary folder with an empty password. The script then reads it
    // back without --password.
    const QString saved = m_folder.filePath(QStringLiteral("saved.xlsx"));
    const spreadsheet::Status s = m_app.ActiveWorkbook()->saveAs(saved, QString());
    ASSERT_TRUE(s.ok()) << s.error().message().toStdString();
    const QJsonObject after =
        QJsonDocument::fromJson(
            runPython({kCorpus + QStringLiteral("/expected_figures.py"), saved}))
            .object();
    EXPECT_EQ(jsonText(after[u"found_by"]), QStringLiteral("marks"));
    EXPECT_EQ(jsonText(after[u"items_sheet"]), m_session.itemsSheet()->Name());
    EXPECT_EQ(jsonText(after[u"movements_sheet"]), m_session.movementsSheet()->Name());
}

// Each case is named by its seed, or by its file name without the last extension.
INSTANTIATE_TEST_SUITE_P(OtherPrograms, Corpus, testing::ValuesIn(corpusCases()),
                         CaseName::by([](const CorpusCase &c) {
                             return c.seed ? QStringLiteral("random seed %1").arg(c.seed)
                                           : QFileInfo(c.file).completeBaseName();
                         }));

} // namespace

int main(int argc, char **argv)
{
    // The Qt application object exists before any test runs and lives until all have finished.
    QCoreApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
