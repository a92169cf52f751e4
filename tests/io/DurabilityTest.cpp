// The order of the calls that make a posting and a save survive a power cut, as the system saw
// them: a program run with a recorder preloaded posts, commits its journal, saves, and marks
// each success where it would tell the user. Each renamed file was flushed after its last write,
// each rename was followed by a flush of its folder, and the journal was flushed after its last
// record, all before the success that depends on them.
#include "spreadsheet/book/Workbook.h"
#include "spreadsheet/model/Worksheet.h"
#include "spreadsheet/recovery/RecoveryJournal.h"

#include "tests/support/TestProcess.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace spreadsheet;

namespace {

struct Call
{
    QString what;  // write, fsync, fdatasync, rename
    quint64 inode; // of the file written, flushed or renamed
    QString path;  // the file written or flushed; a rename's source
    QString other; // a rename's target
};

// The recorded calls, in order.
std::vector<Call> readCalls(const QString &log)
{
    QFile file(log);
    std::vector<Call> calls;
    if (!file.open(QIODevice::ReadOnly))
        return calls;
    for (const QByteArray &line : file.readAll().split('\n')) {
        const QStringList fields = QString::fromUtf8(line).split(QLatin1Char('\t'));
        if (fields.size() >= 3)
            calls.push_back({fields[0], fields[1].toULongLong(), fields[2], fields.value(3)});
    }
    return calls;
}

bool isFlush(const Call &c)
{
    return c.what == QLatin1String("fsync") || c.what == QLatin1String("fdatasync");
}

bool isWrite(const Call &c)
{
    return c.what == QLatin1String("write");
}

quint64 inodeOf(const QString &path)
{
    struct stat st = {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : 0;
}

class Durability : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid() && m_logDir.isValid());
        m_folder = QFileInfo(m_dir.path()).canonicalFilePath();
        m_path = m_folder + QStringLiteral("/zovil.dat");
        m_marks = m_folder + QStringLiteral("/marks");
        Workbook book;
        book.addWorksheet(QStringLiteral("items"))->setValue(2, 2, Value::number(1001));
        book.addWorksheet(QStringLiteral("moves"));
        ASSERT_TRUE(book.saveAs(m_path, QStringLiteral("pw")).ok());

        TestProcess::Options options;
        QProcessEnvironment &env = options.environment;
        env.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(CALL_RECORDER));
        env.insert(QStringLiteral("MAKHZAN_CALL_FOLDER"), m_folder);
        env.insert(QStringLiteral("MAKHZAN_CALL_LOG"), m_logDir.filePath(QStringLiteral("calls")));
        // A sanitizer runtime loaded from a shared library would want to come first.
        env.insert(QStringLiteral("ASAN_OPTIONS"), env.value(QStringLiteral("ASAN_OPTIONS")) +
                                                       QStringLiteral(":verify_asan_link_order=0"));
        options.errors = TestProcess::Errors::Forwarded;
        const TestProcess::Run probe = TestProcess::run(
            QStringLiteral(DURABLE_PROBE), {m_path, QStringLiteral("pw"), m_marks}, options);
        ASSERT_EQ(probe.exitCode, 0) << probe.errors.toStdString();
        m_calls = readCalls(m_logDir.filePath(QStringLiteral("calls")));
        ASSERT_FALSE(m_calls.empty()) << "the recorder saw nothing: was it preloaded?";
    }

    // Where the n-th success mark was written.
    size_t markAt(int n) const
    {
        int seen = 0;
        for (size_t i = 0; i < m_calls.size(); ++i) {
            if (isWrite(m_calls[i]) && m_calls[i].path == m_marks && ++seen == n)
                return i;
        }
        return m_calls.size();
    }

    QString listed() const
    {
        QString s;
        for (const Call &c : m_calls)
            s +=
                c.what + QLatin1Char(' ') + c.path + QLatin1Char(' ') + c.other + QLatin1Char('\n');
        return s;
    }

    QTemporaryDir m_dir, m_logDir;
    QString m_folder, m_path, m_marks;
    std::vector<Call> m_calls;
};

// A file renamed into place (the workbook, a new journal) was flushed after its last write, and
// its folder was flushed right after the rename, before anything else was written.
TEST_F(Durability, EveryRenameComesBetweenTheFilesFlushAndTheFoldersFlush)
{
    const quint64 folder = inodeOf(m_folder);
    ASSERT_NE(folder, 0u);
    int renames = 0, workbookRenames = 0;
    for (size_t i = 0; i < m_calls.size(); ++i) {
        const Call &rename = m_calls[i];
        if (rename.what != QLatin1String("rename"))
            continue;
        ++renames;
        workbookRenames += rename.other == m_path;
        size_t lastWrite = m_calls.size();
        for (size_t j = 0; j < i; ++j) {
            if (isWrite(m_calls[j]) && m_calls[j].inode == rename.inode)
                lastWrite = j;
        }
        ASSERT_LT(lastWrite, i) << "renamed unwritten: " << rename.path.toStdString() << "\n"
                                << listed().toStdString();
        bool flushed = false;
        for (size_t j = lastWrite + 1; j < i; ++j)
            flushed = flushed || (isFlush(m_calls[j]) && m_calls[j].inode == rename.inode);
        EXPECT_TRUE(flushed) << "renamed before its flush: " << rename.path.toStdString() << "\n"
                             << listed().toStdString();

        // The save's own flush, not a later one of other work: nothing is written or renamed
        // before it.
        bool folderFlushed = false;
        for (size_t j = i + 1; j < m_calls.size() && !folderFlushed; ++j) {
            if (isWrite(m_calls[j]) || m_calls[j].what == QLatin1String("rename"))
                break;
            folderFlushed = isFlush(m_calls[j]) && m_calls[j].inode == folder;
        }
        EXPECT_TRUE(folderFlushed)
            << "no flush of the folder after renaming " << rename.other.toStdString() << "\n"
            << listed().toStdString();
    }
    EXPECT_GE(renames, 3); // the journal made at the start, the save, the journal after it
    EXPECT_EQ(workbookRenames, 1);
    // The workbook's rename belongs to the save: after the posting's mark, before the save's.
    const size_t posted = markAt(1), saved = markAt(2);
    ASSERT_LT(posted, saved);
    ASSERT_LT(saved, m_calls.size());
    bool renamedBetween = false;
    for (size_t i = posted; i < saved; ++i)
        renamedBetween = renamedBetween ||
                         (m_calls[i].what == QLatin1String("rename") && m_calls[i].other == m_path);
    EXPECT_TRUE(renamedBetween) << listed().toStdString();
}

// The posting's records reached the disk before its success: a flush of the journal after the
// last record written to it.
TEST_F(Durability, JournalIsFlushedAfterItsLastRecordBeforeTheSuccess)
{
    const QString journal = recovery::RecoveryJournal::journalPath(m_path);
    const size_t posted = markAt(1);
    ASSERT_LT(posted, m_calls.size()) << listed().toStdString();
    size_t lastWrite = m_calls.size();
    for (size_t i = 0; i < posted; ++i) {
        if (isWrite(m_calls[i]) && m_calls[i].path == journal)
            lastWrite = i;
    }
    ASSERT_LT(lastWrite, posted) << "no record reached the journal\n" << listed().toStdString();
    bool flushed = false;
    for (size_t i = lastWrite + 1; i < posted; ++i)
        flushed = flushed || (isFlush(m_calls[i]) && m_calls[i].inode == m_calls[lastWrite].inode);
    EXPECT_TRUE(flushed) << listed().toStdString();
}

} // namespace
