// The program killed with SIGKILL at random moments while it posts movements and saves now and
// then, and started again each time with the restore question answered yes: every movement whose
// success message had been shown is back, whole and once, and the workbook file always opens.
#include "DriverProcess.h"
#include "MovementLedger.h"
#include "ScriptedMovement.h"
#include "ShopFolder.h"
#include "spreadsheet/recovery/RecoveryJournal.h"
#include "spreadsheet/recovery/WorkbookLock.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <random>

using spreadsheet::recovery::JournalState;
using spreadsheet::recovery::RecoveryJournal;

namespace {

constexpr int kKills = 120;
constexpr unsigned kSeed = 20240607;
// A fifth of the kills come at any moment of the start (it takes a few hundred milliseconds);
// the others come while the main window posts and saves.
constexpr int kStartKills = 5;
constexpr int kLongestStart = 400;
constexpr int kLongestWork = 600;
constexpr int kTimeout = 60'000;

const QString kRestoreQuestion = QStringLiteral("لم تُحفظ تغييرات من تشغيل سابق");
const QString kLeftOut = QStringLiteral("تغيير لم يكتمل عند توقف البرنامج تُرك ولم يُستعد.");
const QString kSaveQuestion = QStringLiteral("هل تريد حفظ التغييرات التي أجريتها على المصنف؟");

bool asked(const DriverProcess &driver, const QString &question)
{
    for (const QStringList &prompt : driver.lines(QStringLiteral("prompt"))) {
        if (prompt.value(0).startsWith(question))
            return true;
    }
    return false;
}

// Faults of a driver's messages: only the restore question may be asked (and the save question
// on exit), no message shown.
QString faultsOfTalk(const DriverProcess &driver)
{
    QStringList faults;
    for (const QStringList &prompt : driver.lines(QStringLiteral("prompt"))) {
        if (!prompt.value(0).startsWith(kRestoreQuestion) && prompt.value(0) != kSaveQuestion)
            faults.append(QStringLiteral("asked: ") + prompt.value(0));
    }
    for (const QStringList &message : driver.lines(QStringLiteral("message"))) {
        if (message.value(0) != kLeftOut) // a kill inside an action, said at the next start
            faults.append(QStringLiteral("told: ") + message.value(0));
    }
    if (driver.has(QStringLiteral("failed")))
        faults.append(QStringLiteral("start-up failed"));
    return faults.join(QLatin1Char('\n'));
}

QList<MovementLedger::Row> rowsOf(const DriverProcess &driver)
{
    return driver.lines(QStringLiteral("row"));
}

} // namespace

class CrashTest : public QObject
{
    Q_OBJECT
private slots:
    void killedAtRandomMomentsLosesNoShownMovement();
    void killedInsideAnActionBringsBackAllOrNone_data();
    void killedInsideAnActionBringsBackAllOrNone();
    void killedInRowRemovalAndUndoRestoresTheLook_data();
    void killedInRowRemovalAndUndoRestoresTheLook();
};

void CrashTest::killedInsideAnActionBringsBackAllOrNone_data()
{
    QTest::addColumn<QString>("action"); // the driver's option that arms the kill
    QTest::addColumn<QString>("point");  // where inside it: cells in the journal, a save's step
    QTest::addColumn<bool>("restores");  // the next start asks to restore
    QTest::addColumn<bool>("inTheFile"); // the file alone holds the acknowledged movements
    for (int cells = 1; cells <= 6; ++cells)
        QTest::addRow("posting, %d cells", cells)
            << QStringLiteral("--kill-in-posting") << QString::number(cells) << true << false;
    for (int cells : {1, 100, 356})
        QTest::addRow("summary refresh, %d cells", cells)
            << QStringLiteral("--kill-in-refresh") << QString::number(cells) << true << false;
    // A save cut short before its rename leaves the old file and the journal; one cut short
    // after it leaves the new file, and the journal of the old one is set aside unasked.
    const struct
    {
        const char *step;
        bool restores;
    } steps[] = {
        {"written", true}, {"flushed", true}, {"renamed", false}, {"journal-reset", false}};
    for (const auto &step : steps)
        QTest::addRow("save, %s", step.step)
            << QStringLiteral("--kill-in-save") << QString::fromLatin1(step.step) << step.restores
            << !step.restores;
}

// The fault-injection points of the driver kill the program inside an action or a save: the
// next start holds none of a cut action and every action acknowledged before it, whole.
void CrashTest::killedInsideAnActionBringsBackAllOrNone()
{
    QFETCH(QString, action);
    QFETCH(QString, point);
    QFETCH(bool, restores);
    QFETCH(bool, inTheFile);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString folder = dir.path();
    const spreadsheet::Status created = ShopFolder::create(folder);
    QVERIFY2(created.ok(), qPrintable(created.error().message()));

    const bool inPosting = action == QStringLiteral("--kill-in-posting");
    const bool inSave = action == QStringLiteral("--kill-in-save");
    const int postings = action == QStringLiteral("--kill-in-refresh") ? 2 : 3;
    QStringList arguments = {QStringLiteral("--run"),
                             QStringLiteral("1"),
                             QStringLiteral("--post"),
                             QString::number(postings),
                             action,
                             point};
    if (inSave)
        arguments << QStringLiteral("--save-every") << QString::number(postings);
    DriverProcess killed(folder, arguments);
    QVERIFY2(!killed.finish(kTimeout), qPrintable(killed.tail()));
    QVERIFY2(killed.has(QStringLiteral("killing")), qPrintable(killed.tail()));
    QSet<QString> shown;
    for (const QStringList &line : killed.lines(QStringLiteral("shown")))
        shown.insert(ScriptedMovement::mark(1, line.value(0).toInt()));
    // The posting cut short was never acknowledged; those before it were.
    QCOMPARE(shown.size(), inPosting ? postings - 1 : postings);

    // The file alone, before any start touches it: the old one, or the new one whole.
    {
        const auto book = ShopFolder::open(folder);
        QVERIFY2(book.ok(), qPrintable(book.error().message()));
        const auto saved = MovementLedger::read(*book.value()->Worksheets(2));
        QCOMPARE(MovementLedger::wholeRows(saved), inTheFile ? shown : QSet<QString>());
    }

    DriverProcess next(folder, {QStringLiteral("--run"), QStringLiteral("2"),
                                QStringLiteral("--post"), QStringLiteral("0")});
    QVERIFY2(next.finish(kTimeout) && next.exitCode() == 0, qPrintable(next.tail()));
    QCOMPARE(faultsOfTalk(next), QString());
    QCOMPARE(asked(next, kRestoreQuestion), restores);
    const QList<MovementLedger::Row> rows = rowsOf(next);
    const QStringList faults = MovementLedger::check(rows, shown);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    QCOMPARE(MovementLedger::wholeRows(rows), shown);
    // The refresh came back whole or not at all: here not at all.
    QCOMPARE(next.lines(QStringLiteral("figures")).value(0).value(0), QStringLiteral("0"));
    // A save cut short leaves its temporary file, which the next start removes.
    QCOMPARE(
        QDir(folder).entryList({QStringLiteral(".zovil.dat.saving-*")}, QDir::Files | QDir::Hidden),
        QStringList());
}

void CrashTest::killedAtRandomMomentsLosesNoShownMovement()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString folder = dir.path();
    const spreadsheet::Status created = ShopFolder::create(folder);
    QVERIFY2(created.ok(), qPrintable(created.error().message()));

    std::mt19937 random(kSeed);
    std::uniform_int_distribution<int> inStart(0, kLongestStart), atWork(0, kLongestWork);
    std::uniform_int_distribution<int> phase(1, kStartKills);
    std::uniform_int_distribution<int> saveEvery(1, 10);
    QSet<QString> shown;
    int killedStarting = 0, killedSaving = 0, restores = 0;

    for (int run = 1; run <= kKills; ++run) {
        // The last kill comes just after a success message, with nothing saved in that run:
        // the last start below has something to restore.
        const bool lastKill = run == kKills;
        const int every = lastKill ? 0 : saveEvery(random);
        DriverProcess driver(folder, {QStringLiteral("--run"), QString::number(run),
                                      QStringLiteral("--post"), QStringLiteral("-1"),
                                      QStringLiteral("--save-every"), QString::number(every)});
        if (lastKill) {
            QVERIFY2(driver.readUntil(QStringLiteral("shown"), kTimeout),
                     qPrintable(driver.tail()));
        } else if (phase(random) == 1) {
            driver.readFor(inStart(random));
        } else {
            QVERIFY2(driver.readUntil(QStringLiteral("ready"), kTimeout),
                     qPrintable(driver.tail()));
            driver.readFor(atWork(random));
        }
        QVERIFY2(
            driver.kill(),
            qPrintable(QStringLiteral("run %1 ended on its own:\n%2").arg(run).arg(driver.tail())));
        // A save begun and never finished: the kill landed inside it.
        killedSaving += int(driver.lines(QStringLiteral("saving")).size() >
                            driver.lines(QStringLiteral("saved")).size());
        const QString talk = faultsOfTalk(driver);
        QVERIFY2(talk.isEmpty(), qPrintable(QStringLiteral("run %1: %2").arg(run).arg(talk)));
        QVERIFY2(!asked(driver, kSaveQuestion), qPrintable(QString::number(run)));
        restores += int(asked(driver, kRestoreQuestion));

        // The start after the last kill holds everything shown before it.
        if (driver.has(QStringLiteral("ready"))) {
            const QStringList faults = MovementLedger::check(rowsOf(driver), shown);
            QVERIFY2(faults.isEmpty(), qPrintable(QStringLiteral("start of run %1:\n%2")
                                                      .arg(run)
                                                      .arg(faults.join(QLatin1Char('\n')))));
        } else {
            ++killedStarting;
        }
        for (const QStringList &line : driver.lines(QStringLiteral("shown")))
            shown.insert(ScriptedMovement::mark(run, line.value(0).toInt()));

        // The file on its own opens whatever the moment of the kill; the journal beside it is
        // never left unreadable.
        const auto book = ShopFolder::open(folder);
        QVERIFY2(
            book.ok(),
            qPrintable(QStringLiteral("after run %1: %2").arg(run).arg(book.error().message())));
        const auto journal = RecoveryJournal::inspect(ShopFolder::workbookPath(folder),
                                                      ShopFolder::password(folder));
        // A journal of another file (killed between a save's rename and the journal's renewal)
        // is fine: the save holds its changes, and the next start sets it aside.
        QVERIFY2(journal.state != JournalState::Unreadable, qPrintable(QString::number(run)));
    }

    // A last start, which restores, and the exit button, which asks about the restored changes
    // and saves them: everything shown is in the file.
    DriverProcess last(folder, {QStringLiteral("--run"), QString::number(kKills + 1),
                                QStringLiteral("--post"), QStringLiteral("0")});
    QVERIFY2(last.finish(kTimeout) && last.exitCode() == 0, qPrintable(last.tail()));
    QCOMPARE(faultsOfTalk(last), QString());
    QVERIFY(asked(last, kRestoreQuestion));
    QVERIFY(asked(last, kSaveQuestion));
    QStringList faults = MovementLedger::check(rowsOf(last), shown);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    const auto book = ShopFolder::open(folder);
    QVERIFY2(book.ok(), qPrintable(book.error().message()));
    const auto saved = MovementLedger::read(*book.value()->Worksheets(2));
    faults = MovementLedger::check(saved, shown);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    QCOMPARE(
        RecoveryJournal::inspect(ShopFolder::workbookPath(folder), ShopFolder::password(folder))
            .state,
        JournalState::Clean);
    QVERIFY(!QFile::exists(
        spreadsheet::recovery::WorkbookLock::lockPath(ShopFolder::workbookPath(folder))));

    // What the kills left beside the workbook: journals set aside, files of unfinished saves.
    const QStringList beside = QDir(folder).entryList(QDir::Files | QDir::Hidden);
    const auto count = [&](const char *pattern) {
        return beside.filter(QRegularExpression(QLatin1String(pattern))).size();
    };
    // The soak reached the moments that matter most: kills inside saves.
    QVERIFY2(killedSaving > 0, "no kill landed inside a save");
    qInfo("%d kills (%d during the start, %d inside a save), %lld movements shown, %lld rows "
          "saved, %lld of them "
          "whole; %d restores asked; left beside the workbook: %lld journals set aside, %lld "
          "unfinished saves",
          kKills, killedStarting, killedSaving, qsizetype(shown.size()), qsizetype(saved.size()),
          qsizetype(MovementLedger::wholeRows(saved).size()), restores,
          qsizetype(count("^zovil\\.dat\\.journal\\.")), qsizetype(count("^\\.zovil\\.dat\\.")));
}

void CrashTest::killedInRowRemovalAndUndoRestoresTheLook_data()
{
    QTest::addColumn<QString>("fixture"); // tests/data/tables
    // the record the kill comes after, from the end: 0 is the undo's end
    QTest::addColumn<int>("fromEnd");
    QTest::addColumn<bool>("fromStart"); // count from the first record instead
    for (const char *fixture : {"movements-table-totals.xlsx", "movements-filter.xlsx"}) {
        QTest::addRow("%s, removal's rows", fixture) << fixture << 1 << true;
        QTest::addRow("%s, removal's end", fixture) << fixture << 2 << true;
        QTest::addRow("%s, undo's rows", fixture) << fixture << 3 << true;
        QTest::addRow("%s, undo's second record", fixture) << fixture << 4 << true;
        QTest::addRow("%s, undo's last cell", fixture) << fixture << 1 << false;
        QTest::addRow("%s, undo's end", fixture) << fixture << 0 << false;
    }
}

// Movement rows with dates, currency and a taller row (in a table with totals, or under a
// filter) removed in the spreadsheet window and the removal undone, the program killed after a
// chosen record of the journal: the next start restores what was shown after the last whole
// action, styles, row formats and the table's rows included.
void CrashTest::killedInRowRemovalAndUndoRestoresTheLook()
{
    QFETCH(QString, fixture);
    QFETCH(int, fromEnd);
    QFETCH(bool, fromStart);
    const QString xlsx = QStringLiteral(MAKHZAN_TABLES_DATA "/") + fixture;
    // A run without a kill tells the looks and the records: once a fixture.
    struct Reference
    {
        QStringList looks; // before, after the removal, after the undo
        int records = 0;
    };
    static QHash<QString, Reference> references;
    if (!references.contains(fixture)) {
        QTemporaryDir reference;
        QVERIFY(ShopFolder::createFrom(reference.path(), xlsx).ok());
        DriverProcess whole(reference.path(), {QStringLiteral("--run"), QStringLiteral("1"),
                                               QStringLiteral("--rows"), QStringLiteral("0")});
        QVERIFY2(whole.finish(kTimeout) && whole.exitCode() == 0, qPrintable(whole.tail()));
        Reference r;
        r.looks = QStringList{whole.lines(QStringLiteral("look")).value(0).value(0),
                              whole.lines(QStringLiteral("removed")).value(0).value(0),
                              whole.lines(QStringLiteral("undone")).value(0).value(0)};
        r.records = whole.lines(QStringLiteral("records")).value(0).value(0).toInt();
        QCOMPARE(r.looks[2], r.looks[0]);
        QVERIFY(r.looks[1] != r.looks[0]);
        QVERIFY(r.records > 6);
        references.insert(fixture, r);
    }
    const QStringList looks = references.value(fixture).looks;
    const int records = references.value(fixture).records;

    QTemporaryDir dir;
    QVERIFY(ShopFolder::createFrom(dir.path(), xlsx).ok());
    const int at = fromStart ? fromEnd : records - fromEnd;
    DriverProcess killed(dir.path(), {QStringLiteral("--run"), QStringLiteral("1"),
                                      QStringLiteral("--rows"), QString::number(at)});
    QVERIFY2(!killed.finish(kTimeout), qPrintable(killed.tail()));
    const QStringList killing = killed.lines(QStringLiteral("killing")).value(0);
    QCOMPARE(killing.value(0).toInt(), at);
    const int actionsDone = killing.value(1).toInt();

    DriverProcess next(dir.path(), {QStringLiteral("--run"), QStringLiteral("2"),
                                    QStringLiteral("--post"), QStringLiteral("0")});
    QVERIFY2(next.finish(kTimeout) && next.exitCode() == 0, qPrintable(next.tail()));
    QCOMPARE(next.lines(QStringLiteral("look")).value(0).value(0), looks[actionsDone]);
}

QTEST_GUILESS_MAIN(CrashTest)
#include "CrashTest.moc"
