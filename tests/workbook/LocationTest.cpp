// Where the program finds its workbook and its password: beside a copy of the program in a
// folder of its own, in the user's data folder for an installed one, whose first start makes a
// starter workbook there.
#include "spreadsheet/book/Workbook.h"
#include "workbook/Settings.h"
#include "workbook/WorkbookLocation.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Writes bytes to path, making its folders first. An ASSERT here ends only this helper, so the
// calling test goes on after the failure is recorded.
void touch(const QString &path, const QByteArray &bytes = "x")
{
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Which of the two folders the workbook path is expected in.
enum class Where
{
    BesideTheProgram,
    DataFolder
};

struct LocationCase
{
    const char *name;
    bool installed;      // the program in bin/ with its desktop entry under ../share
    bool workbookBeside; // a zovil.dat stands beside the program
    Where where;
    // Whether prepare must report that it created a starter workbook.
    bool starterMade;
};

// Lets gtest print a case by its name in failure messages instead of its raw bytes.
void PrintTo(const LocationCase &c, std::ostream *out)
{
    *out << c.name;
}

class Location : public testing::TestWithParam<LocationCase>
{
};

TEST_P(Location, ChoosesTheFolderAndMakesAStarterOnlyInTheDataFolder)
{
    const LocationCase &c = GetParam();
    QTemporaryDir dir;
    // The temporary folder mimics an install layout: the program in usr/bin, a desktop entry under
    // usr/share next to it, and a per-user data folder under home.
    const QString program = dir.filePath(QStringLiteral("usr/bin"));
    const QString data = dir.filePath(QStringLiteral("home/.local/share/makhzan"));
    ASSERT_TRUE(QDir().mkpath(program));
    if (c.installed)
        touch(dir.filePath(QStringLiteral("usr/share/applications/app.makhzan.makhzan.desktop")));
    if (c.workbookBeside)
        touch(program + QStringLiteral("/zovil.dat"), "the shop's own");

    // The program and data folders are passed in directly, so the test decides both.
    const WorkbookLocation location(program, data);
    const QString expected =
        (c.where == Where::BesideTheProgram ? program : data) + QStringLiteral("/zovil.dat");
    EXPECT_EQ(location.path(), expected);
    // The result's value tells whether a starter workbook was written; on failure, the error's
    // message is shown.
    const auto made = location.prepare(QStringLiteral("secret"));
    ASSERT_TRUE(made.ok()) << made.error().message().toStdString();
    EXPECT_EQ(made.value(), c.starterMade);
    if (c.starterMade) {
        // The starter must open with the same password and hold two worksheets.
        const auto book = spreadsheet::Workbook::open(expected, QStringLiteral("secret"));
        ASSERT_TRUE(book.ok()) << book.error().message().toStdString();
        EXPECT_EQ(book.value()->worksheetCount(), 2);
        // Made once: the next start finds it.
        const auto again = location.prepare(QStringLiteral("secret"));
        ASSERT_TRUE(again.ok());
        EXPECT_FALSE(again.value());
    }
    // A workbook already beside the program must keep its exact bytes after prepare.
    if (c.workbookBeside) {
        QFile f(program + QStringLiteral("/zovil.dat"));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), "the shop's own");
    }
    // Beside the program a missing workbook stays missing, as in a portable copy always.
    EXPECT_EQ(QFileInfo::exists(expected), c.workbookBeside || c.starterMade);
    // Choosing the program's folder must not create the data folder.
    if (c.where == Where::BesideTheProgram) {
        EXPECT_FALSE(QFileInfo::exists(data));
    }
}

// A workbook beside the program wins even in an installed copy; only an installed copy with none
// beside it gets a starter in the data folder.
INSTANTIATE_TEST_SUITE_P(
    Table, Location,
    testing::Values(
        LocationCase{"portableWithItsWorkbook", false, true, Where::BesideTheProgram, false},
        LocationCase{"portableFolderWithoutOne", false, false, Where::BesideTheProgram, false},
        LocationCase{"installedFirstStart", true, false, Where::DataFolder, true},
        LocationCase{"installedWithAWorkbookBeside", true, true, Where::BesideTheProgram, false}),
    [](const testing::TestParamInfo<LocationCase> &tested) {
        // Test names come from the case names, which are plain identifiers.
        return std::string(tested.param.name);
    });

struct PasswordCase
{
    const char *name;
    const char *environment; // null: unset
    const char *userFile;    // makhzan.ini in the user's configuration folder; null: none
    const char *besideFile;  // makhzan.ini beside the program; null: none
    const char *expected;
};

void PrintTo(const PasswordCase &c, std::ostream *out)
{
    *out << c.name;
}

class PasswordSetting : public testing::TestWithParam<PasswordCase>
{
};

TEST_P(PasswordSetting, ComesFromTheFirstPlaceThatHasOne)
{
    const PasswordCase &c = GetParam();
    QTemporaryDir dir;
    const QString program = dir.filePath(QStringLiteral("bin"));
    // Both variables are saved so the test can change them and put them back. XDG_CONFIG_HOME is
    // pointed into the temporary folder, which is where Qt's standard paths look for the user's
    // configuration folder on Linux.
    const QByteArray savedConfig = qgetenv("XDG_CONFIG_HOME"),
                     savedPassword = qgetenv("MAKHZAN_PASSWORD");
    qputenv("XDG_CONFIG_HOME", dir.filePath(QStringLiteral("config")).toUtf8());
    if (c.environment)
        qputenv("MAKHZAN_PASSWORD", c.environment);
    else
        qunsetenv("MAKHZAN_PASSWORD");
    // Writes the password under the key workbook/password in the settings file of folder;
    // QSettings writes it to disk when ini is destroyed at the end of the lambda.
    const auto writeIni = [](const QString &folder, const char *password) {
        QDir().mkpath(folder);
        QSettings ini(Settings::settingsFile(folder), QSettings::IniFormat);
        ini.setValue(QStringLiteral("workbook/password"), QString::fromUtf8(password));
    };
    if (c.userFile)
        writeIni(Settings::userConfigFolder(), c.userFile);
    if (c.besideFile)
        writeIni(program, c.besideFile);

    const QString found = Settings::password(program);
    // The variables are restored before the check, so a failed expectation does not leave them
    // changed.
    qputenv("XDG_CONFIG_HOME", savedConfig);
    qputenv("MAKHZAN_PASSWORD", savedPassword);
    EXPECT_EQ(found, QString::fromUtf8(c.expected));
}

// Each case removes the source above it, so the order is the environment, the user's file, the
// file beside the program, and then the built-in default.
INSTANTIATE_TEST_SUITE_P(
    Table, PasswordSetting,
    testing::Values(
        PasswordCase{"environmentFirst", "من البيئة", "من المستخدم", "من البرنامج", "من البيئة"},
        PasswordCase{"thenTheUsersFile", nullptr, "من المستخدم", "من البرنامج", "من المستخدم"},
        PasswordCase{"thenBesideTheProgram", nullptr, nullptr, "من البرنامج", "من البرنامج"},
        PasswordCase{"elseTheDefault", nullptr, nullptr, nullptr, "58402638514"}),
    [](const testing::TestParamInfo<PasswordCase> &tested) {
        return std::string(tested.param.name);
    });

} // namespace
