// The commands that write a workbook hold its one-writer lock: while a copy of the program has
// the file open they refuse and leave it byte for byte; once it is free they go through.
#include "spreadsheet/base/Error.h"
#include "spreadsheet/base/ErrorCode.h"
#include "spreadsheet/book/Workbook.h"
#include "spreadsheet/recovery/WorkbookLock.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "tests/support/TestFiles.h"
#include "tests/support/TestProcess.h"

namespace {

// What one run of the tool left behind: its exit code, which stays -1 until a run fills it, and
// the text it wrote to standard error.
struct ToolExit
{
    int exitCode = -1;
    QString errors;
};

// Runs the tool binary named by MAKHZAN_TOOL with the given arguments and feeds input to its
// standard input. MAKHZAN_PASSWORD is set to "old secret" for every run, so a workbook made by
// `new` here is opened with that password, and ToolPasswd opens the file with it too. A run is
// allowed up to sixty seconds.
ToolExit runTool(const QStringList &arguments, const QByteArray &input = {})
{
    TestProcess::Options options;
    options.environment.insert(QStringLiteral("MAKHZAN_PASSWORD"), QStringLiteral("old secret"));
    options.input = input;
    options.timeoutMs = 60'000;
    const TestProcess::Run p = TestProcess::run(QStringLiteral(MAKHZAN_TOOL), arguments, options);
    return {p.exitCode, p.errors};
}

using TestFiles::contents;

// One writing command under test: a name for the test's label, the words that come before the
// path, and what goes to standard input, which is the new password for passwd and nothing for new
// --force.
struct WriteCase
{
    const char *name;
    QStringList arguments; // the file's path follows
    QByteArray input;
};

class ToolWrites : public ::testing::TestWithParam<WriteCase>
{
};

// The workbook is made first with `new` and its bytes are kept, so both the refused run and the
// run that goes through are compared against the same start.
TEST_P(ToolWrites, RefusedWhileTheProgramHoldsTheFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("zovil.dat"));
    ASSERT_EQ(runTool({QStringLiteral("new"), path}).exitCode, 0);
    const QByteArray before = contents(path);

    {
        // The lock object lives only inside this block, so the second run below starts after the
        // object is gone.
        spreadsheet::recovery::WorkbookLock program(path);
        ASSERT_TRUE(program.tryLock().ok());
        const ToolExit refused =
            runTool(GetParam().arguments + QStringList{path}, GetParam().input);
        EXPECT_EQ(refused.exitCode, 1);
        // The expected text is built from the Locked error code itself, so this check follows
        // whatever message that code carries.
        const QString locked = spreadsheet::Error{spreadsheet::ErrorCode::Locked, {}}.message();
        EXPECT_TRUE(refused.errors.contains(locked)) << refused.errors.toStdString();
        EXPECT_EQ(contents(path), before);
    }

    // Under the lock, what a killed save left goes, as at the program's start: the same path.
    const QString leftover = dir.filePath(QStringLiteral(".zovil.dat.saving-AbCdEf"));
    // A leftover is written beside the workbook under a saving name. The run that takes the lock
    // must remove it, which the final check confirms.
    TestFiles::write(leftover, "half a save");
    const ToolExit done = runTool(GetParam().arguments + QStringList{path}, GetParam().input);
    EXPECT_EQ(done.exitCode, 0) << done.errors.toStdString();
    // Requiring changed bytes means an exit code of 0 alone does not pass: the command must
    // actually have written the file.
    EXPECT_NE(contents(path), before);
    EXPECT_FALSE(QFile::exists(leftover));
}

// The lambda names each instance by its case's name, so the tests read as .../passwd and
// .../newForce.
INSTANTIATE_TEST_SUITE_P(
    Commands, ToolWrites,
    ::testing::Values(WriteCase{"passwd", {QStringLiteral("passwd")}, "new secret\n"},
                      WriteCase{
                          "newForce", {QStringLiteral("new"), QStringLiteral("--force")}, {}}),
    [](const ::testing::TestParamInfo<WriteCase> &tested) {
        return std::string(tested.param.name);
    });

// The file opens with the new password only, and holds what it held.
TEST(ToolPasswd, TheNewPasswordOpensTheFileAndTheOldOneNoLonger)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("zovil.dat"));
    ASSERT_EQ(runTool({QStringLiteral("new"), path}).exitCode, 0);
    // The file is opened with the old password before the change, so that its cells can be
    // compared afterwards with what the file holds.
    const auto before = spreadsheet::Workbook::open(path, QStringLiteral("old secret"));
    ASSERT_TRUE(before.ok());
    // The new password arrives on standard input with a trailing line end, and it holds Arabic
    // letters and a space.
    const ToolExit changed = runTool({QStringLiteral("passwd"), path}, "كلمة جديدة\n");
    ASSERT_EQ(changed.exitCode, 0) << changed.errors.toStdString();

    const auto withOld = spreadsheet::Workbook::open(path, QStringLiteral("old secret"));
    ASSERT_FALSE(withOld.ok());
    // Opening with the old password must fail with WrongPassword in particular, not just with some
    // error.
    EXPECT_EQ(withOld.error().code, spreadsheet::ErrorCode::WrongPassword);
    const auto withNew = spreadsheet::Workbook::open(path, QStringLiteral("كلمة جديدة"));
    ASSERT_TRUE(withNew.ok()) << withNew.error().message().toStdString();
    // Four cells on each of sheets 1 and 2 are compared between the workbook opened before the
    // change and the one opened with the new password, so the workbook `new` made must have at
    // least two sheets.
    for (int sheet = 1; sheet <= 2; ++sheet) {
        for (const char16_t *cell : {u"a1", u"a2", u"b1", u"f1"})
            EXPECT_EQ(withNew.value()->Worksheets(sheet)->Range(cell).Value(),
                      before.value()->Worksheets(sheet)->Range(cell).Value());
    }
}

} // namespace
