// Two copies of the program on one workbook file: the second is refused with the lock message
// and touches nothing, the first goes on and its saves are all in the file; once the first has
// ended, a copy started again works and keeps its saves too.
#include "DriverProcess.h"
#include "MovementLedger.h"
#include "ScriptedMovement.h"
#include "ShopFolder.h"
#include "spreadsheet/base/Error.h"
#include "spreadsheet/recovery/RecoveryJournal.h"
#include "spreadsheet/recovery/WorkbookLock.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using spreadsheet::recovery::JournalState;
using spreadsheet::recovery::RecoveryJournal;
using spreadsheet::recovery::WorkbookLock;

namespace {

constexpr int kTimeout = 60'000;

QByteArray bytesOf(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QStringList args(int run, int count, int saveEvery, int holdAfter = 0)
{
    return {QStringLiteral("--run"),        QString::number(run),
            QStringLiteral("--post"),       QString::number(count),
            QStringLiteral("--save-every"), QString::number(saveEvery),
            QStringLiteral("--hold-after"), QString::number(holdAfter)};
}

QSet<QString> marks(int run, int count)
{
    QSet<QString> out;
    for (int i = 1; i <= count; ++i)
        out.insert(ScriptedMovement::mark(run, i));
    return out;
}

} // namespace

class TwoCopiesTest : public QObject
{
    Q_OBJECT
private slots:
    void secondCopyRefusedFirstKeepsEverySave();
};

void TwoCopiesTest::secondCopyRefusedFirstKeepsEverySave()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString folder = dir.path();
    const QString path = ShopFolder::workbookPath(folder);
    const spreadsheet::Status created = ShopFolder::create(folder);
    QVERIFY2(created.ok(), qPrintable(created.error().message()));

    // The first copy stops with four movements saved and two more only in its journal.
    DriverProcess first(folder, args(1, 12, 4, 6));
    QVERIFY2(first.readUntil(QStringLiteral("held"), kTimeout), qPrintable(first.tail()));
    QCOMPARE(first.lines(QStringLiteral("shown")).size(), 6);
    const QByteArray fileBefore = bytesOf(path);
    const QByteArray journalBefore = bytesOf(RecoveryJournal::journalPath(path));
    QVERIFY(!journalBefore.isEmpty());

    DriverProcess second(folder, args(2, 3, 1));
    QVERIFY2(second.finish(kTimeout), qPrintable(second.tail()));
    QVERIFY(second.exitCode() != 0);
    QVERIFY(second.has(QStringLiteral("failed")));
    QVERIFY(!second.has(QStringLiteral("ready")));
    const QList<QStringList> told = second.lines(QStringLiteral("message"));
    QCOMPARE(told.size(), 1);
    const QString expected = spreadsheet::Error{spreadsheet::ErrorCode::Locked, {}}.message();
    QVERIFY2(told.first().value(0).startsWith(expected), qPrintable(told.first().value(0)));
    QVERIFY2(told.first().value(0).contains(QString::number(first.processId())),
             qPrintable(told.first().value(0)));
    QVERIFY(second.lines(QStringLiteral("prompt")).isEmpty());
    // Refused before it read anything: the first copy's file, journal and lock are as they were.
    QCOMPARE(bytesOf(path), fileBefore);
    QCOMPARE(bytesOf(RecoveryJournal::journalPath(path)), journalBefore);
    const auto holder = WorkbookLock(path).holder();
    QVERIFY(holder.has_value());
    QCOMPARE(holder->pid, first.processId());

    first.send("go\n");
    QVERIFY2(first.finish(kTimeout), qPrintable(first.tail()));
    QCOMPARE(first.exitCode(), 0);
    QCOMPARE(first.lines(QStringLiteral("shown")).size(), 12);
    QVERIFY(first.lines(QStringLiteral("message")).isEmpty());
    {
        const auto book = ShopFolder::open(folder);
        QVERIFY2(book.ok(), qPrintable(book.error().message()));
        const auto rows = MovementLedger::read(*book.value()->Worksheets(2));
        const QStringList faults = MovementLedger::check(rows, marks(1, 12));
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
        QCOMPARE(rows.size(), 12);
    }
    QCOMPARE(RecoveryJournal::inspect(path, ShopFolder::password(folder)).state,
             JournalState::Clean);

    // The first copy gone, the second starts, finds nothing to restore and saves on top.
    DriverProcess again(folder, args(2, 3, 1));
    QVERIFY2(again.finish(kTimeout) && again.exitCode() == 0, qPrintable(again.tail()));
    QVERIFY(again.lines(QStringLiteral("prompt")).isEmpty());
    QVERIFY(again.lines(QStringLiteral("message")).isEmpty());
    const auto book = ShopFolder::open(folder);
    QVERIFY2(book.ok(), qPrintable(book.error().message()));
    const auto rows = MovementLedger::read(*book.value()->Worksheets(2));
    const QStringList faults = MovementLedger::check(rows, marks(1, 12) + marks(2, 3));
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    QCOMPARE(rows.size(), 15);
    QVERIFY(!QFile::exists(WorkbookLock::lockPath(path)));
}

QTEST_GUILESS_MAIN(TwoCopiesTest)
#include "TwoCopiesTest.moc"
