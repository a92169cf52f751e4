// The backups a save keeps: which ones stay as the days go by, with a clock the test sets, and
// a backup that cannot be made stopping the save with the workbook as it was.
#include "spreadsheet/book/Workbook.h"
#include "spreadsheet/model/Worksheet.h"
#include "spreadsheet/io/BackupFolder.h"
#include "spreadsheet/model/Worksheet.h"

#include "tests/support/FailingDevice.h"
#include "tests/support/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>

using namespace spreadsheet;
using namespace spreadsheet::io;

namespace {

using TestFiles::contents;
using TestFiles::entries;
using TestFiles::write;

const QString FirstText = QStringLiteral("the items as they were first saved");

QDateTime at(int year, int month, int day, int hour, int minute = 0, int second = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second));
}

// count saves, the first at start, each step after the one before.
QList<QDateTime> every(const QDateTime &start, int count, qint64 stepSeconds)
{
    QList<QDateTime> times;
    for (int i = 0; i < count; ++i)
        times.append(start.addSecs(i * stepSeconds));
    return times;
}

QList<QDateTime> everyDays(const QDateTime &start, int count, int stepDays)
{
    QList<QDateTime> times;
    for (int i = 0; i < count; ++i)
        times.append(start.addDays(i * stepDays));
    return times;
}

QList<QDateTime> daily(const QDate &first, int days, const QList<int> &hours)
{
    QList<QDateTime> times;
    for (int d = 0; d < days; ++d) {
        for (int hour : hours)
            times.append(QDateTime(first.addDays(d), QTime(hour, 0)));
    }
    return times;
}

struct RotationCase
{
    const char *name;
    QList<QDateTime> saves;
    int kept;
    QDateTime oldestKept;
    std::map<QDate, int> perDay; // how many backups of these days stay
};

class Rotation : public testing::TestWithParam<RotationCase>
{
};

// Each save keeps the file as it was, then retires what the rules no longer keep.
TEST_P(Rotation, KeepsTheLastSavesAndOneADay)
{
    const RotationCase &c = GetParam();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("zovil.dat"));
    write(path, "state 0");
    QDateTime clock;
    const BackupFolder backups(path, BackupOptions{[&clock] { return clock; }, {}, {}});
    for (int i = 0; i < c.saves.size(); ++i) {
        clock = c.saves[i];
        const auto kept = backups.keepCopy();
        ASSERT_TRUE(kept.ok()) << qPrintable(kept.error().detail);
        ASSERT_EQ(contents(kept.value()), "state " + QByteArray::number(i));
        write(path, "state " + QByteArray::number(i + 1));
        backups.prune();
    }

    const QList<BackupEntry> left = backups.list();
    ASSERT_EQ(left.size(), c.kept);
    EXPECT_EQ(left.first().time, c.oldestKept);
    // The newest holds the file as the last save found it.
    EXPECT_EQ(left.last().time, c.saves.last());
    EXPECT_EQ(contents(left.last().path), "state " + QByteArray::number(c.saves.size() - 1));
    std::map<QDate, int> perDay;
    for (const BackupEntry &e : left)
        ++perDay[e.time.date()];
    for (const auto &[day, count] : c.perDay)
        EXPECT_EQ(perDay[day], count) << qPrintable(day.toString(Qt::ISODate));
    // Nothing else in the folder: no leftovers of the copies.
    EXPECT_EQ(entries(backups.folder()).size(), c.kept);
}

INSTANTIATE_TEST_SUITE_P(
    Table, Rotation,
    testing::Values(
        RotationCase{
            "fewSavesAllKept", every(at(2026, 3, 10, 8), 5, 3600), 5, at(2026, 3, 10, 8), {}},
        // 45 saves seven minutes apart: the last 20, the first of them the 26th save.
        RotationCase{"manySavesInOneDay",
                     every(at(2026, 3, 10, 8), 45, 7 * 60),
                     20,
                     at(2026, 3, 10, 10, 55),
                     {{QDate(2026, 3, 10), 20}}},
        // Two saves in the same second both stay, the second under a numbered name.
        RotationCase{"twoSavesInOneSecond",
                     {at(2026, 3, 10, 8), at(2026, 3, 10, 8)},
                     2,
                     at(2026, 3, 10, 8),
                     {}},
        // One a day for 90 days, up to 31 March: 60 days back is 31 January.
        RotationCase{"oneADayForNinetyDays",
                     daily(QDate(2026, 1, 1), 90, {12}),
                     60,
                     at(2026, 1, 31, 12),
                     {{QDate(2026, 1, 30), 0}, {QDate(2026, 2, 28), 1}}},
        // Five a day from 25 January to 4 April: the last 20 are 1 to 4 April whole, and one
        // (the day's last) of each day from 4 February, across February and March.
        RotationCase{"fiveADayAcrossMonths",
                     daily(QDate(2026, 1, 25), 70, {9, 11, 13, 15, 17}),
                     76,
                     at(2026, 2, 4, 17),
                     {{QDate(2026, 2, 3), 0},
                      {QDate(2026, 2, 28), 1},
                      {QDate(2026, 3, 1), 1},
                      {QDate(2026, 3, 31), 1},
                      {QDate(2026, 4, 1), 5},
                      {QDate(2026, 4, 4), 5}}},
        // Saves ten days apart over a year: the last 20 stay, though they reach past 60 days.
        RotationCase{"rareSavesOverAYear",
                     everyDays(at(2025, 12, 1, 18), 37, 10),
                     20,
                     at(2026, 5, 20, 18),
                     {}},
        // Across the year's end, with a day of many saves in between.
        RotationCase{"aroundTheNewYear",
                     everyDays(at(2025, 12, 31, 9), 3, 1) + every(at(2026, 1, 3, 9), 25, 600),
                     23,
                     at(2025, 12, 31, 9),
                     {{QDate(2025, 12, 31), 1},
                      {QDate(2026, 1, 1), 1},
                      {QDate(2026, 1, 2), 1},
                      {QDate(2026, 1, 3), 20}}}),
    [](const testing::TestParamInfo<RotationCase> &tested) {
        return std::string(tested.param.name);
    });

TEST(Backups, OtherFilesInTheFolderAreNoneOfThem)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("zovil.dat"));
    write(path, "state 0");
    const QString folder = BackupFolder::folderOf(path);
    ASSERT_TRUE(QDir().mkpath(folder));
    const QStringList others = {QStringLiteral("other-2020-01-01-120000.dat"),
                                QStringLiteral("zovil-2020-01-01-120000.xlsx"),
                                QStringLiteral("zovil-2020-13-01-120000.dat"),
                                QStringLiteral("notes.txt")};
    for (const QString &name : others)
        write(folder + u'/' + name, "not a backup");
    const BackupFolder backups(
        path, BackupOptions{[] { return at(2026, 6, 1, 9); }, {}, BackupPolicy(0, 0)});
    ASSERT_TRUE(backups.keepCopy().ok());
    EXPECT_EQ(backups.list().size(), 1);
    EXPECT_EQ(backups.prune(), 1);
    QStringList expected = others;
    expected.sort();
    EXPECT_EQ(entries(folder), expected);
}

// A copy killed part way leaves a hidden file that the next start removes; nothing else goes.
TEST(Backups, LeftoversOfCopiesCutShortAreRemoved)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("zovil.dat"));
    write(path, "state 0");
    const BackupFolder backups(path);
    ASSERT_TRUE(QDir().mkpath(backups.folder()));
    const QStringList kept = {QStringLiteral(".notes.txt.saving-AbCdEf"),
                              QStringLiteral(".zovil-2026-06-01-093015.dat.saving-Ab1"),
                              QStringLiteral(".zovil-2026-06-01-093015.dat.copy"),
                              QStringLiteral("zovil-2026-06-01-093015.dat")};
    for (const QString &name : kept)
        write(backups.folder() + u'/' + name, "keep");
    write(backups.folder() + QStringLiteral("/.zovil-2026-06-01-093015.dat.saving-AbCdEf"), "cut");
    write(backups.folder() + QStringLiteral("/.zovil-2026-06-02-101010-2.dat.saving-xYzXyZ"),
          "cut");
    EXPECT_EQ(backups.removeLeftoverTemporaries(), 2);
    QStringList expected = kept;
    expected.sort();
    EXPECT_EQ(entries(backups.folder()), expected);
}

// A workbook saved and saved again with backups kept: a small real one, encrypted.
class SavedWorkbook : public testing::Test
{
protected:
    void SetUp() override
    {
        m_path = m_dir.filePath(QStringLiteral("zovil.dat"));
        m_book = std::make_unique<Workbook>();
        m_book->addWorksheet(QStringLiteral("items"))->setValue(1, 1, Value::text(FirstText));
        m_book->addWorksheet(QStringLiteral("movements"));
        ASSERT_TRUE(m_book->saveAs(m_path, QStringLiteral("secret")).ok());
        m_book->Worksheets(1)->setValue(1, 1, Value::text(QStringLiteral("second")));
    }

    QTemporaryDir m_dir;
    QString m_path;
    std::unique_ptr<Workbook> m_book;
};

TEST_F(SavedWorkbook, TheFileAsItWasIsKeptEncrypted)
{
    const QByteArray before = contents(m_path);
    m_book->keepBackups(std::make_shared<BackupOptions>(
        BackupOptions{[] { return at(2026, 6, 1, 9, 30, 15); }, {}, {}}));
    ASSERT_TRUE(m_book->Save().ok());
    const QString backup =
        BackupFolder::folderOf(m_path) + QStringLiteral("/zovil-2026-06-01-093015.dat");
    EXPECT_EQ(contents(backup), before);
    auto old = Workbook::open(backup, QStringLiteral("secret"));
    ASSERT_TRUE(old.ok());
    EXPECT_EQ(old.value()->Worksheets(1)->value(1, 1).toText(), FirstText);
    EXPECT_FALSE(contents(backup).contains(FirstText.toUtf8())); // nothing in the clear
}

TEST_F(SavedWorkbook, WithoutBackupsNoFolderAppears)
{
    ASSERT_TRUE(m_book->Save().ok());
    EXPECT_EQ(entries(m_dir.path()), QStringList{QStringLiteral("zovil.dat")});
}

struct BackupFailure
{
    const char *name;
    std::function<void(const QString &workbookFolder)> prepare;
    SaveDeviceFactory device;
};

class FailedBackup : public testing::TestWithParam<BackupFailure>
{
};

// No backup, no save: the workbook keeps every byte, and neither a copy nor a part of one stays.
TEST_P(FailedBackup, FailsTheSaveAndLeavesTheWorkbook)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("zovil.dat"));
    Workbook book;
    book.addWorksheet(QStringLiteral("items"))->setValue(1, 1, Value::text(FirstText));
    book.addWorksheet(QStringLiteral("movements"));
    ASSERT_TRUE(book.saveAs(path, QStringLiteral("secret")).ok());
    book.Worksheets(1)->setValue(1, 1, Value::text(QStringLiteral("second")));
    const QByteArray before = contents(path);
    GetParam().prepare(dir.path());
    const QStringList folderBefore = entries(dir.path());
    const QStringList backupsBefore = entries(BackupFolder::folderOf(path));

    book.keepBackups(std::make_shared<BackupOptions>(BackupOptions{{}, GetParam().device, {}}));
    const Status saved = book.Save();

    EXPECT_EQ(saved.error().code, ErrorCode::BackupFailed);
    EXPECT_FALSE(saved.error().detail.isEmpty());
    EXPECT_EQ(contents(path), before);
    EXPECT_FALSE(book.Saved());
    EXPECT_EQ(entries(dir.path()), folderBefore);
    EXPECT_EQ(entries(BackupFolder::folderOf(path)), backupsBefore);
}

INSTANTIATE_TEST_SUITE_P(
    Table, FailedBackup,
    testing::Values(BackupFailure{
                        "diskFullAtTheStart", [](const QString &) {},
                        [](QFileDevice &file) { return std::make_unique<FailingDevice>(file, 0); }},
                    BackupFailure{"diskFullPartWay", [](const QString &) {},
                                  [](QFileDevice &file) {
                                      return std::make_unique<FailingDevice>(file, 1000);
                                  }},
                    BackupFailure{"backupsIsAFile",
                                  [](const QString &folder) {
                                      write(folder + QStringLiteral("/backups"), "x");
                                  },
                                  {}}),
    [](const testing::TestParamInfo<BackupFailure> &tested) {
        return std::string(tested.param.name);
    });

} // namespace
