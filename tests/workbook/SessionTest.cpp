// The one way into a stock workbook: the program's start, its check and the tool's writes all go
// through StockSession, so its cases are those of every door: a missing file, a file another
// copy holds, what a killed save left, unsaved work of an earlier run, a file or folder no save
// can write, and a backup that cannot be made.
#include "spreadsheet/base/Error.h"
#include "spreadsheet/book/Workbook.h"
#include "spreadsheet/model/Worksheet.h"
#include "spreadsheet/recovery/RecoveryJournal.h"
#include "spreadsheet/recovery/WorkbookLock.h"
#include "workbook/StarterWorkbook.h"
#include "workbook/StockActions.h"
#include "workbook/StockSession.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <optional>

using spreadsheet::ErrorCode;
using spreadsheet::recovery::RecoveryJournal;
using spreadsheet::recovery::WorkbookLock;

namespace {

const QString kPassword = QStringLiteral("session-test");

QByteArray bytesOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void makeEmptyFile(const QString &path)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
}

// A file or folder nobody may write, as a read-only medium is. Root ignores the mode bits, so it
// takes the immutable attribute there; undone when the guard goes.
class Unwritable
{
public:
    explicit Unwritable(QString path) : m_path(std::move(path))
    {
        const QFileInfo info(m_path);
        m_permissions = QFile::permissions(m_path);
        QFile::setPermissions(m_path, info.isDir() ? QFileDevice::ReadOwner | QFileDevice::ExeOwner
                                                   : QFileDevice::ReadOwner);
        if (QFileInfo(m_path).isWritable())
            m_immutable =
                QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("+i"), m_path}) == 0;
    }
    ~Unwritable()
    {
        if (m_immutable)
            QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("-i"), m_path});
        QFile::setPermissions(m_path, m_permissions);
    }
    Unwritable(const Unwritable &) = delete;
    Unwritable &operator=(const Unwritable &) = delete;
    bool holds() const
    {
        QFileInfo info(m_path);
        info.setCaching(false);
        return !info.isWritable();
    }

private:
    QString m_path;
    QFileDevice::Permissions m_permissions;
    bool m_immutable = false;
};

class SessionFolder : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_folder = m_dir.filePath(QStringLiteral("shop"));
        ASSERT_TRUE(QDir().mkpath(m_folder));
        m_path = m_folder + QStringLiteral("/zovil.dat");
    }
    void writeStarter()
    {
        auto book = StarterWorkbook::create();
        book->Worksheets(1)->Range(u"b2").setValue(QStringLiteral("1001"));
        book->Worksheets(1)->Range(u"c2").setValue(QStringLiteral("سكر"));
        ASSERT_TRUE(book->saveAs(m_path, kPassword).ok());
    }
    // Unsaved work of a run that ended without saving: one posting in the journal beside the file.
    void leaveUnsavedPosting()
    {
        auto book = spreadsheet::Workbook::open(m_path, kPassword);
        ASSERT_TRUE(book.ok());
        auto journal = RecoveryJournal::attach(*book.value(), kPassword);
        ASSERT_TRUE(journal.ok());
        {
            const spreadsheet::UserAction posting(book.value().get(), StockActions::Posting);
            book.value()->Worksheets(2)->Range(u"b2").setValue(QStringLiteral("1001"));
            book.value()->Worksheets(2)->Range(u"d2").setValue(QStringLiteral("7"));
        }
        ASSERT_TRUE(journal.value()->sync().ok());
    }
    QString lockFile() const { return WorkbookLock::lockPath(m_path); }
    QString journalFile() const { return RecoveryJournal::journalPath(m_path); }
    QString leftover() const { return m_folder + QStringLiteral("/.zovil.dat.saving-AbCdEf"); }
    // Where backups go, taken by a file: no backup can be made.
    void blockBackups() { makeEmptyFile(StockSession::backupFolder(m_path)); }

    QTemporaryDir m_dir;
    QString m_folder;
    QString m_path;
};

enum class Door
{
    MissingFile,
    LockedByAnotherCopy,
    LeftoverOfAKilledSave,
    UnsavedWorkOfAnEarlierRun,
    ReadOnlyFile,
    ReadOnlyFolder,
    BackupCannotBeMade,
};

struct OpenCase
{
    const char *name;
    Door door;
    ErrorCode error; // of the open
    bool readOnly;   // told, and no save will go through
    bool locked;     // the lock file stands while the session holds the file
    bool journal;    // a journal stands beside the file
    int postings;    // the restore question's count
};

class SessionOpen : public SessionFolder, public testing::WithParamInterface<OpenCase>
{
};

TEST_P(SessionOpen, TakesTheSamePathForEveryDoor)
{
    const OpenCase &c = GetParam();
    if (c.door != Door::MissingFile)
        writeStarter();
    std::optional<WorkbookLock> other;
    std::optional<Unwritable> unwritable;
    switch (c.door) {
    case Door::MissingFile:
        break;
    case Door::LockedByAnotherCopy:
        other.emplace(m_path);
        ASSERT_TRUE(other->tryLock().ok());
        break;
    case Door::LeftoverOfAKilledSave:
        makeEmptyFile(leftover());
        break;
    case Door::UnsavedWorkOfAnEarlierRun:
        leaveUnsavedPosting();
        break;
    case Door::ReadOnlyFile:
        unwritable.emplace(m_path);
        break;
    case Door::ReadOnlyFolder:
        unwritable.emplace(m_folder);
        break;
    case Door::BackupCannotBeMade:
        blockBackups();
        break;
    }
    if (unwritable && !unwritable->holds())
        GTEST_SKIP() << "this file system cannot make it read-only for this user";
    const QByteArray before = bytesOf(m_path);

    StockSession session;
    QStringList told;
    StockSession::OpenOptions options;
    options.notice = [&told](const QString &message) { told << message; };
    const spreadsheet::Status opened = session.open(m_path, kPassword, options);

    EXPECT_EQ(opened.error().code, c.error) << opened.error().message().toStdString();
    EXPECT_EQ(QFile::exists(lockFile()), c.locked || c.door == Door::LockedByAnotherCopy);
    EXPECT_EQ(QFile::exists(journalFile()), c.journal);
    if (c.error != ErrorCode::None) {
        EXPECT_FALSE(session.itemsSheet());
        EXPECT_EQ(bytesOf(m_path), before);
        return;
    }
    ASSERT_TRUE(session.itemsSheet() && session.movementsSheet() && session.totals());
    EXPECT_EQ(session.itemsSheet()->Range(u"c2").Text(), QStringLiteral("سكر"));
    EXPECT_EQ(session.readOnly(), c.readOnly);
    EXPECT_EQ(told, c.readOnly ? QStringList{StockSession::readOnlyNotice(m_path)} : QStringList());
    EXPECT_FALSE(QFile::exists(leftover()));
    EXPECT_EQ(session.pendingRestore().work.postings, c.postings);
    EXPECT_EQ(session.pendingRestore().work.isEmpty(), c.postings == 0);

    switch (c.door) {
    case Door::UnsavedWorkOfAnEarlierRun:
        ASSERT_TRUE(session.restorePending().ok());
        EXPECT_EQ(session.movementsSheet()->Range(u"d2").Text(), QStringLiteral("7"));
        break;
    case Door::BackupCannotBeMade: {
        // The open keeps backups from now on: a save that cannot keep one leaves the file be.
        session.itemsSheet()->Range(u"c2").setValue(QStringLiteral("ملح"));
        const spreadsheet::Status saved = session.book()->Save();
        EXPECT_EQ(saved.error().code, ErrorCode::BackupFailed);
        EXPECT_EQ(bytesOf(m_path), before);
        break;
    }
    default:
        break;
    }
    session.release();
    EXPECT_FALSE(QFile::exists(lockFile()) && c.door != Door::LockedByAnotherCopy);
}

const OpenCase kOpenCases[] = {
    {"MissingFile", Door::MissingFile, ErrorCode::FileMissing, false, false, false, 0},
    {"LockedByAnotherCopy", Door::LockedByAnotherCopy, ErrorCode::Locked, false, false, false, 0},
    {"LeftoverOfAKilledSave", Door::LeftoverOfAKilledSave, ErrorCode::None, false, true, true, 0},
    {"UnsavedWorkOfAnEarlierRun", Door::UnsavedWorkOfAnEarlierRun, ErrorCode::None, false, true,
     true, 1},
    {"ReadOnlyFile", Door::ReadOnlyFile, ErrorCode::None, true, true, true, 0},
    // No lock file or journal can be made there, and none is needed: nobody can save.
    {"ReadOnlyFolder", Door::ReadOnlyFolder, ErrorCode::None, true, false, false, 0},
    {"BackupCannotBeMade", Door::BackupCannotBeMade, ErrorCode::None, false, true, true, 0},
};

INSTANTIATE_TEST_SUITE_P(Doors, SessionOpen, testing::ValuesIn(kOpenCases),
                         [](const testing::TestParamInfo<OpenCase> &tested) {
                             return std::string(tested.param.name);
                         });

// The tool's writes: each under the same lock, each keeping the file as it was before it
// replaces it, and leaving it as it was when either cannot be had.
enum class Write
{
    Create,
    ChangePassword,
    Restore,
};

struct WriteCase
{
    const char *name;
    Write write;
    bool lockHeld;
    ErrorCode error;
};

class SessionWrite : public SessionFolder, public testing::WithParamInterface<WriteCase>
{
protected:
    spreadsheet::Status run(Write write)
    {
        switch (write) {
        case Write::Create:
            return StockSession::create(m_path, kPassword);
        case Write::ChangePassword: {
            const auto changed = StockSession::changePassword(
                m_path, kPassword, [] { return std::optional<QString>(QStringLiteral("new")); });
            return changed.status();
        }
        case Write::Restore:
            return StockSession::restore(m_path, m_copy, kPassword).status();
        }
        return {};
    }
    QString m_copy;
};

TEST_P(SessionWrite, KeepsTheFileWhenTheLockOrTheBackupFails)
{
    const WriteCase &c = GetParam();
    writeStarter();
    m_copy = m_dir.filePath(QStringLiteral("copy.dat"));
    ASSERT_TRUE(QFile::copy(m_path, m_copy));
    makeEmptyFile(leftover());
    const QByteArray before = bytesOf(m_path);
    std::optional<WorkbookLock> other;
    if (c.lockHeld) {
        other.emplace(m_path);
        ASSERT_TRUE(other->tryLock().ok());
    } else {
        blockBackups();
    }
    const spreadsheet::Status written = run(c.write);
    EXPECT_EQ(written.error().code, c.error) << written.error().message().toStdString();
    EXPECT_EQ(bytesOf(m_path), before);
    // What a killed save left goes only under the lock.
    EXPECT_EQ(QFile::exists(leftover()), c.lockHeld);
}

TEST_F(SessionFolder, ToolWritesGoThrough)
{
    writeStarter();
    const QString copy = m_dir.filePath(QStringLiteral("copy.dat"));
    ASSERT_TRUE(QFile::copy(m_path, copy));
    ASSERT_TRUE(StockSession::create(m_path, kPassword).ok());
    const auto changed = StockSession::changePassword(
        m_path, kPassword, [] { return std::optional<QString>(QStringLiteral("new")); });
    ASSERT_TRUE(changed.ok() && changed.value());
    EXPECT_EQ(spreadsheet::Workbook::open(m_path, kPassword).error().code,
              ErrorCode::WrongPassword);
    const auto restored = StockSession::restore(m_path, copy, kPassword);
    ASSERT_TRUE(restored.ok()) << restored.error().message().toStdString();
    EXPECT_EQ(bytesOf(m_path), bytesOf(copy));
    // Every write kept the file as it was: after the create, the password and the restore.
    EXPECT_EQ(StockSession::backups(m_path).size(), 3);
    EXPECT_TRUE(restored.value().startsWith(StockSession::backupFolder(m_path)));
}

const WriteCase kWriteCases[] = {
    {"CreateWhileLocked", Write::Create, true, ErrorCode::Locked},
    {"CreateWithoutBackup", Write::Create, false, ErrorCode::BackupFailed},
    {"ChangePasswordWhileLocked", Write::ChangePassword, true, ErrorCode::Locked},
    {"ChangePasswordWithoutBackup", Write::ChangePassword, false, ErrorCode::BackupFailed},
    {"RestoreWhileLocked", Write::Restore, true, ErrorCode::Locked},
    {"RestoreWithoutBackup", Write::Restore, false, ErrorCode::BackupFailed},
};

INSTANTIATE_TEST_SUITE_P(Writes, SessionWrite, testing::ValuesIn(kWriteCases),
                         [](const testing::TestParamInfo<WriteCase> &tested) {
                             return std::string(tested.param.name);
                         });

} // namespace
