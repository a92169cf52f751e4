// makhzan-tool backups and restore as a shop's keeper runs them: a restore puts the chosen
// backup back byte for byte, keeps the file it replaces as a backup of its own, and another
// program (openpyxl) reads both; while the program holds the file, a restore changes nothing.
#include "spreadsheet/book/Workbook.h"
#include "spreadsheet/io/BackupFolder.h"
#include "spreadsheet/model/Worksheet.h"
#include "spreadsheet/recovery/WorkbookLock.h"

#include "tests/support/TestFiles.h"
#include "tests/support/TestProcess.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace spreadsheet;

namespace {

// A non-Latin password travels to the tool through the environment and to the Python reader as an
// argument, so both routes are checked.
const QString Password = QStringLiteral("كلمة المتجر");

using ToolRun = TestProcess::Run;
using TestFiles::contents;

// Every process started here gets MAKHZAN_PASSWORD in its environment, and its standard error is
// kept apart from its output.
ToolRun run(const QString &program, const QStringList &arguments)
{
    TestProcess::Options options;
    options.environment.insert(QStringLiteral("MAKHZAN_PASSWORD"), Password);
    return TestProcess::run(program, arguments, options);
}

ToolRun tool(const QStringList &arguments)
{
    return run(QStringLiteral(MAKHZAN_TOOL), arguments);
}

// Cell A1 of the first sheet as openpyxl reads it, after msoffcrypto-tool decrypted the file.
QString readByOpenpyxl(const QString &path)
{
    // The script takes the path, the password and a "sheet:cell" key, and prints a JSON object
    // keyed the same way.
    const ToolRun read =
        run(QStringLiteral(MAKHZAN_PYTHON),
            {QStringLiteral(MAKHZAN_READ_CELLS), path, Password, QStringLiteral("1:A1")});
    // The failure becomes the returned text, so the EXPECT_EQ that compares it shows Python's
    // errors.
    if (read.exitCode != 0)
        return QStringLiteral("python failed: ") + read.errors;
    // A missing key gives an empty object, which yields empty text.
    const QJsonObject cell = QJsonDocument::fromJson(read.out.toUtf8())
                                 .object()
                                 .value(QStringLiteral("1:A1"))
                                 .toObject();
    QString text;
    // The text arrives as UTF-16 code units, each turned back into one QChar:
    // [102,105,114,115,116] gives "first".
    for (const QJsonValue unit : cell.value(QStringLiteral("units")).toArray())
        text.append(QChar(char16_t(unit.toInt())));
    return text;
}

// A workbook saved as "first", then as "second" with a backup kept at a set time.
class KeptBackup : public testing::Test
{
protected:
    void SetUp() override
    {
        m_path = m_dir.filePath(QStringLiteral("zovil.dat"));
        Workbook book;
        book.addWorksheet(QStringLiteral("الأصناف"))
            ->setValue(1, 1, Value::text(QStringLiteral("first")));
        book.addWorksheet(QStringLiteral("الحركات"))->setValue(3, 2, Value::number(7));
        ASSERT_TRUE(book.saveAs(m_path, Password).ok());
        // Read before backups are switched on, so m_first is the first save's bytes, which the
        // backup taken at the next Save holds.
        m_first = contents(m_path);
        // The clock is fixed, so the backup's file name is known in advance as m_backupName.
        book.keepBackups(std::make_shared<io::BackupOptions>(io::BackupOptions{
            [] { return QDateTime(QDate(2026, 11, 30), QTime(17, 45, 5)); }, {}, {}}));
        book.Worksheets(1)->setValue(1, 1, Value::text(QStringLiteral("second")));
        ASSERT_TRUE(book.Save().ok());
        m_second = contents(m_path);
    }

    QTemporaryDir m_dir;
    QString m_path;
    QByteArray m_first, m_second;
    const QString m_backupName = QStringLiteral("zovil-2026-11-30-174505.dat");
};

// The listed size is that of the backup, m_first. The row counts are 1 and 3, the highest rows set
// on each sheet.
TEST_F(KeptBackup, IsListedWithItsTimeSizeAndRows)
{
    const ToolRun listed = tool({QStringLiteral("backups"), m_path});
    ASSERT_EQ(listed.exitCode, 0) << listed.errors.toStdString();
    const QString line =
        QStringLiteral("2026-11-30 17:45:05  %1 بايت  الصفوف — الأصناف: 1، الحركات: 3  %2")
            .arg(m_first.size())
            .arg(m_backupName);
    EXPECT_EQ(listed.out, line + u'\n');
}

TEST_F(KeptBackup, RestoreRoundTrip)
{
    const ToolRun restored = tool({QStringLiteral("restore"), m_path, m_backupName});
    ASSERT_EQ(restored.exitCode, 0) << restored.errors.toStdString();
    EXPECT_EQ(contents(m_path), m_first);

    // The file the restore replaced is a backup now, and restoring it undoes the restore.
    const QList<io::BackupEntry> backups = io::BackupFolder(m_path).list();
    // Two backups: the one taken at Save and the one the restore made of the file it replaced. The
    // test takes the last entry as the latter.
    ASSERT_EQ(backups.size(), 2);
    EXPECT_EQ(contents(backups.last().path), m_second);
    EXPECT_EQ(readByOpenpyxl(m_path), QStringLiteral("first"));
    EXPECT_EQ(readByOpenpyxl(backups.last().path), QStringLiteral("second"));

    // The restore is given a full path here rather than a name from the listing.
    const ToolRun undone = tool({QStringLiteral("restore"), m_path, backups.last().path});
    ASSERT_EQ(undone.exitCode, 0) << undone.errors.toStdString();
    EXPECT_EQ(contents(m_path), m_second);
}

TEST_F(KeptBackup, RestoreIsRefusedWhileTheProgramHoldsTheFile)
{
    // Holds the workbook's lock as the running program does.
    recovery::WorkbookLock program(m_path);
    ASSERT_TRUE(program.tryLock().ok());
    const ToolRun refused = tool({QStringLiteral("restore"), m_path, m_backupName});
    EXPECT_EQ(refused.exitCode, 1);
    // The refusal is recognised by the Locked error's message text.
    EXPECT_TRUE(refused.errors.contains(Error{ErrorCode::Locked, {}}.message()))
        << refused.errors.toStdString();
    EXPECT_EQ(contents(m_path), m_second);
    // Still one backup: a refused restore does not back up the current file.
    EXPECT_EQ(io::BackupFolder(m_path).list().size(), 1);
}

TEST_F(KeptBackup, ABackupThatDoesNotOpenIsNotRestored)
{
    // A file in the backup folder, named like a backup, but holding only the first half of a saved
    // workbook, so it cannot be opened.
    const QString broken =
        io::BackupFolder::folderOf(m_path) + QStringLiteral("/zovil-2026-12-01-080000.dat");
    QFile f(broken);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(m_first.left(m_first.size() / 2));
    f.close();
    const ToolRun refused = tool({QStringLiteral("restore"), m_path, QFileInfo(broken).fileName()});
    EXPECT_EQ(refused.exitCode, 1);
    // The error names the broken file's full path, and the workbook keeps its second contents.
    EXPECT_TRUE(refused.errors.contains(broken)) << refused.errors.toStdString();
    EXPECT_EQ(contents(m_path), m_second);
}

} // namespace
