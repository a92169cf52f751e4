// Work run off the user-interface thread: its result comes back, the event loop runs meanwhile,
// and the word that it takes long comes only when it does.
#include "forms/BackgroundTask.h"

#include <QTest>
#include <QThread>

#include <memory>

class BackgroundTaskTest : public QObject
{
    Q_OBJECT
private slots:
    void run_data();
    void run();
};

void BackgroundTaskTest::run_data()
{
    QTest::addColumn<int>("workMs");
    QTest::addColumn<int>("patienceMs");
    QTest::addColumn<bool>("takesLong");

    QTest::newRow("quick") << 0 << 10'000 << false;
    QTest::newRow("longer than the patience") << 300 << 10 << true;
}

void BackgroundTaskTest::run()
{
    QFETCH(int, workMs);
    QFETCH(int, patienceMs);
    QFETCH(bool, takesLong);

    QThread *const here = QThread::currentThread();
    bool loopRan = false;
    QTimer::singleShot(0, this, [&] { loopRan = true; });
    int longCalls = 0;
    QThread *ranOn = nullptr;
    // A result that can only be moved, as an opened workbook is.
    const std::unique_ptr<int> result = BackgroundTask::run(
        [&] {
            ranOn = QThread::currentThread();
            QThread::msleep(workMs);
            return std::make_unique<int>(42);
        },
        std::chrono::milliseconds(patienceMs), [&] { ++longCalls; });

    QVERIFY(result);
    QCOMPARE(*result, 42);
    QVERIFY(ranOn != here);
    QCOMPARE(longCalls, takesLong ? 1 : 0);
    if (workMs > 0)
        QVERIFY(loopRan);
}

QTEST_MAIN(BackgroundTaskTest)
#include "BackgroundTaskTest.moc"
