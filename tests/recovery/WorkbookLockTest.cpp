#include "spreadsheet/recovery/WorkbookLock.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using spreadsheet::ErrorCode;
using spreadsheet::recovery::WorkbookLock;

namespace {

class WorkbookLockTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_path = m_dir.filePath(QStringLiteral("zovil.dat"));
    }

    // A process that took the lock and died without a word, as under SIGKILL.
    void leaveStaleLock()
    {
        int ready[2];
        ASSERT_EQ(pipe(ready), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(ready[0]);
            WorkbookLock lock(m_path);
            const char c = lock.tryLock().ok() ? 'Y' : 'N';
            (void)!write(ready[1], &c, 1);
            for (;;)
                pause();
        }
        close(ready[1]);
        char c = 0;
        ASSERT_EQ(read(ready[0], &c, 1), 1);
        close(ready[0]);
        ASSERT_EQ(c, 'Y');
        kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child); // reaped: the pid is gone, not a zombie
        ASSERT_TRUE(WIFSIGNALED(status));
        ASSERT_TRUE(QFile::exists(WorkbookLock::lockPath(m_path)));
    }

    QTemporaryDir m_dir;
    QString m_path;
};

TEST_F(WorkbookLockTest, SecondCopyIsRefusedUntilTheFirstLetsGo)
{
    WorkbookLock first(m_path);
    ASSERT_TRUE(first.tryLock().ok());
    WorkbookLock second(m_path);
    const spreadsheet::Status refused = second.tryLock();
    EXPECT_EQ(refused.error().code, ErrorCode::Locked);
    EXPECT_TRUE(refused.error().detail.contains(QString::number(getpid())));
    ASSERT_TRUE(second.holder().has_value());
    EXPECT_EQ(second.holder()->pid, getpid());

    first.unlock();
    EXPECT_TRUE(second.tryLock().ok());
}

TEST_F(WorkbookLockTest, LockOfADeadProcessIsTakenOver)
{
    leaveStaleLock();
    WorkbookLock lock(m_path);
    ASSERT_TRUE(lock.tryLock().ok());
    ASSERT_TRUE(lock.holder().has_value());
    EXPECT_EQ(lock.holder()->pid, getpid());
}

// Copies of the program started together on one file: exactly one of them gets it, whether the
// file was free or held by a dead process.
class WorkbookLockRace : public WorkbookLockTest, public testing::WithParamInterface<bool>
{
};

TEST_P(WorkbookLockRace, OneWriterWins)
{
    if (GetParam())
        leaveStaleLock();
    constexpr int Racers = 6;
    int go[2], report[2], release[2];
    ASSERT_EQ(pipe(go), 0);
    ASSERT_EQ(pipe(report), 0);
    ASSERT_EQ(pipe(release), 0);
    std::vector<pid_t> racers;
    for (int i = 0; i < Racers; ++i) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(go[1]);
            close(report[0]);
            close(release[1]);
            char c;
            (void)!read(go[0], &c, 1); // returns when the parent closes its end
            WorkbookLock lock(m_path);
            c = lock.tryLock().ok() ? 'Y' : 'N';
            (void)!write(report[1], &c, 1);
            (void)!read(release[0], &c, 1); // holds the lock until the others have answered
            _exit(0);
        }
        racers.push_back(child);
    }
    close(go[0]);
    close(report[1]);
    close(release[0]);
    close(go[1]);

    int winners = 0;
    for (int i = 0; i < Racers; ++i) {
        char c = 0;
        ASSERT_EQ(read(report[0], &c, 1), 1);
        winners += c == 'Y';
    }
    close(release[1]);
    close(report[0]);
    for (pid_t child : racers)
        waitpid(child, nullptr, 0);
    EXPECT_EQ(winners, 1);
}

INSTANTIATE_TEST_SUITE_P(Start, WorkbookLockRace, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool> &info) {
                             return info.param ? "StaleLock" : "FreeFile";
                         });

} // namespace
