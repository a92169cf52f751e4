#include "spreadsheet/recovery/WorkbookLock.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QLockFile>
#include <QTemporaryDir>

#include <csignal>
#include <memory>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using spreadsheet::ErrorCode;
using spreadsheet::recovery::WorkbookLock;

namespace {

// What lies at the lock's place when a copy of the program starts.
enum class Leftover
{
    None,
    EmptyLongAgo,    // killed between making the file and writing it
    EmptyJustNow,    // the same, the moment before this start
    Garbage,         // bytes that name no process
    DeadProcess,     // a holder killed after writing its id
    LiveHolder,      // another copy that has it open
    LiveHolderWiped, // another copy that has it, its file emptied under it
};

class WorkbookLockTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_path = m_dir.filePath(QStringLiteral("zovil.dat"));
    }

    void leave(Leftover leftover)
    {
        const QString lockPath = WorkbookLock::lockPath(m_path);
        switch (leftover) {
        case Leftover::None:
            return;
        case Leftover::EmptyLongAgo:
        case Leftover::EmptyJustNow:
        case Leftover::Garbage: {
            QFile file(lockPath);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            if (leftover == Leftover::Garbage)
                file.write(QByteArray("\xff\xfe\x00garbage\n\x01\n", 13));
            ASSERT_TRUE(file.flush());
            if (leftover != Leftover::EmptyJustNow) {
                ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTime().addSecs(-60),
                                             QFileDevice::FileModificationTime));
            }
            return;
        }
        case Leftover::DeadProcess:
            leaveStaleLock();
            return;
        case Leftover::LiveHolder:
        case Leftover::LiveHolderWiped:
            m_live = std::make_unique<QLockFile>(lockPath);
            ASSERT_TRUE(m_live->tryLock(0));
            if (leftover == Leftover::LiveHolderWiped) {
                ASSERT_TRUE(QFile::resize(lockPath, 0));
            }
            return;
        }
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
    std::unique_ptr<QLockFile> m_live;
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

struct LeftoverCase
{
    const char *name;
    Leftover leftover;
    bool taken;
    bool waitsOutItsFirstSecond = false; // a copy may still be writing its name into it
};

void PrintTo(const LeftoverCase &c, std::ostream *os)
{
    *os << c.name;
}

class WorkbookLockLeftover : public WorkbookLockTest,
                             public testing::WithParamInterface<LeftoverCase>
{
};

// A lock file that cannot name a live holder is taken over; one a live copy holds never is.
TEST_P(WorkbookLockLeftover, TakenOverUnlessALiveProcessHoldsIt)
{
    QElapsedTimer sinceMade;
    sinceMade.start();
    ASSERT_NO_FATAL_FAILURE(leave(GetParam().leftover));
    const QString lockPath = WorkbookLock::lockPath(m_path);
    QFile before(lockPath);
    ASSERT_TRUE(before.open(QIODevice::ReadOnly));
    const QByteArray content = before.readAll();

    WorkbookLock lock(m_path);
    const spreadsheet::Status status = lock.tryLock();
    if (GetParam().waitsOutItsFirstSecond) {
        EXPECT_GE(sinceMade.elapsed(), 900);
        EXPECT_GT(lock.waitedMs(), 0);
    } else {
        EXPECT_EQ(lock.waitedMs(), 0); // no waiting on a file that old, nor on a live holder
    }
    if (GetParam().taken) {
        ASSERT_TRUE(status.ok()) << status.error().detail.toStdString();
        ASSERT_TRUE(lock.holder().has_value());
        EXPECT_EQ(lock.holder()->pid, getpid());
    } else {
        EXPECT_EQ(status.error().code, ErrorCode::Locked);
        EXPECT_FALSE(lock.isLocked());
        QFile after(lockPath);
        ASSERT_TRUE(after.open(QIODevice::ReadOnly));
        EXPECT_EQ(after.readAll(), content);
    }
}

const LeftoverCase kLeftovers[] = {
    {"EmptyLongAgo", Leftover::EmptyLongAgo, true},
    {"EmptyJustNow", Leftover::EmptyJustNow, true, true},
    {"Garbage", Leftover::Garbage, true},
    {"DeadProcess", Leftover::DeadProcess, true},
    {"LiveHolder", Leftover::LiveHolder, false},
    {"LiveHolderWiped", Leftover::LiveHolderWiped, false},
};

INSTANTIATE_TEST_SUITE_P(Start, WorkbookLockLeftover, testing::ValuesIn(kLeftovers),
                         [](const testing::TestParamInfo<LeftoverCase> &tested) {
                             return std::string(tested.param.name);
                         });

// Copies of the program started together on one file: exactly one of them gets it, whether the
// file was free, held by a dead process or left empty.
class WorkbookLockRace : public WorkbookLockTest, public testing::WithParamInterface<Leftover>
{
};

TEST_P(WorkbookLockRace, OneWriterWins)
{
    ASSERT_NO_FATAL_FAILURE(leave(GetParam()));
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

INSTANTIATE_TEST_SUITE_P(Start, WorkbookLockRace,
                         testing::Values(Leftover::None, Leftover::DeadProcess,
                                         Leftover::EmptyLongAgo),
                         [](const testing::TestParamInfo<Leftover> &tested) {
                             switch (tested.param) {
                             case Leftover::DeadProcess:
                                 return "StaleLock";
                             case Leftover::EmptyLongAgo:
                                 return "EmptyLock";
                             default:
                                 return "FreeFile";
                             }
                         });

} // namespace
