#include "spreadsheet/io/AtomicFile.h"

#include "tests/support/FailingDevice.h"
#include "tests/support/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

using namespace spreadsheet;
using namespace spreadsheet::io;

namespace {

const QByteArray OldBytes = QByteArray("old workbook ") + QByteArray(5000, 'o');
const QByteArray NewBytes = QByteArray("new workbook ") + QByteArray(9000, 'n');

using TestFiles::contents;
using TestFiles::entries;
using TestFiles::write;

Status accept(const QByteArray &)
{
    return Status();
}

TEST(AtomicFile, ReplacesTheOldFileAndLeavesNothingElse)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("zovil.dat"));
    write(path, OldBytes);
    QByteArray seen;
    const Status saved = saveAtomically(path, NewBytes, [&seen](const QByteArray &back) {
        seen = back;
        return Status();
    });
    ASSERT_TRUE(saved.ok()) << qPrintable(saved.error().detail);
    EXPECT_EQ(seen, NewBytes); // the check sees what reached the disk
    EXPECT_EQ(contents(path), NewBytes);
    EXPECT_EQ(entries(dir.path()), QStringList{QStringLiteral("zovil.dat")});
}

TEST(AtomicFile, CreatesAFileThatWasNotThere)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("zovil.dat"));
    ASSERT_TRUE(saveAtomically(path, NewBytes, accept).ok());
    EXPECT_EQ(contents(path), NewBytes);
}

TEST(AtomicFile, KeepsPermissionsOfTheOldFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("zovil.dat"));
    write(path, OldBytes);
    const auto permissions = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    ASSERT_TRUE(QFile::setPermissions(path, permissions));
    ASSERT_TRUE(saveAtomically(path, NewBytes, accept).ok());
    const auto ownerGroupOther = QFileDevice::Permissions(0x7077);
    EXPECT_EQ(QFileInfo(path).permissions() & ownerGroupOther, permissions);
}

TEST(AtomicFile, SymbolicLinkStaysALink)
{
    QTemporaryDir dir;
    const QString real = dir.filePath(QStringLiteral("real.dat"));
    const QString link = dir.filePath(QStringLiteral("zovil.dat"));
    write(real, OldBytes);
    ASSERT_TRUE(QFile::link(real, link));
    ASSERT_TRUE(saveAtomically(link, NewBytes, accept).ok());
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(contents(real), NewBytes);
}

struct FailureCase
{
    const char *name;
    // Prepares the folder and answers the path to save to, or an empty path to skip.
    std::function<QString(const QString &folder)> prepare;
    SaveVerifier verify = accept;
    SaveDeviceFactory device = {};
};

class FailedSave : public testing::TestWithParam<FailureCase>
{
};

// Whatever stops a save, the old file keeps every byte and no temporary file stays behind.
TEST_P(FailedSave, LeavesTheOldFileAsItWas)
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("data"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString old = folder + QStringLiteral("/zovil.dat");
    write(old, OldBytes);
    const QString path = GetParam().prepare(folder);
    if (path.isEmpty())
        GTEST_SKIP() << "this user writes past the protection (root without chattr)";
    const QStringList before = entries(folder);

    const Status saved = saveAtomically(path, NewBytes, GetParam().verify, GetParam().device);

    // Undo what prepare() did, so that the folder can be removed.
    QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("-i"), folder, old});
    QFile::setPermissions(folder,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QFile::setPermissions(old, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    EXPECT_EQ(saved.error().code, ErrorCode::SaveFailed);
    EXPECT_FALSE(saved.error().detail.isEmpty());
    EXPECT_EQ(contents(old), OldBytes);
    EXPECT_EQ(entries(folder), before);
}

QString plainTarget(const QString &folder)
{
    return folder + QStringLiteral("/zovil.dat");
}

bool canCreateIn(const QString &folder)
{
    QFile probe(folder + QStringLiteral("/.probe"));
    if (!probe.open(QIODevice::WriteOnly))
        return false;
    probe.remove();
    return true;
}

// A folder no one may write into: its mode first, then the immutable flag where the mode does
// not stop this user (root) and the file system has the flag.
QString readOnlyFolder(const QString &folder)
{
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    if (!canCreateIn(folder))
        return plainTarget(folder);
    if (QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("+i"), folder}) == 0 &&
        !canCreateIn(folder))
        return plainTarget(folder);
    return {};
}

// The old file itself marked read-only, by its mode or, for root, the immutable flag.
QString readOnlyFile(const QString &folder)
{
    const QString file = plainTarget(folder);
    QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::ReadGroup);
    if (!QFileInfo(file).isWritable())
        return file;
    if (QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("+i"), file}) == 0 &&
        !QFileInfo(file).isWritable())
        return file;
    return {};
}

SaveDeviceFactory failAfter(qint64 bytes)
{
    return [bytes](QFileDevice &file) { return std::make_unique<FailingDevice>(file, bytes); };
}

INSTANTIATE_TEST_SUITE_P(
    Table, FailedSave,
    testing::Values(
        FailureCase{"readOnlyFolder", readOnlyFolder}, FailureCase{"readOnlyFile", readOnlyFile},
        FailureCase{
            "parentIsAFile",
            [](const QString &folder) { return folder + QStringLiteral("/zovil.dat/zovil.dat"); }},
        FailureCase{"folderInPlaceOfTheFile",
                    [](const QString &folder) {
                        QDir(folder).mkdir(QStringLiteral("other.dat"));
                        return folder + QStringLiteral("/other.dat");
                    }},
        FailureCase{"diskFullAtOnce", plainTarget, accept, failAfter(0)},
        FailureCase{"diskFullAfterOneByte", plainTarget, accept, failAfter(1)},
        FailureCase{"diskFullAfterOneSegment", plainTarget, accept, failAfter(4096)},
        FailureCase{"diskFullAtTheLastByte", plainTarget, accept, failAfter(NewBytes.size() - 1)},
        FailureCase{"checkFails", plainTarget,
                    [](const QByteArray &) {
                        return Status(ErrorCode::DamagedFile, QStringLiteral("does not parse"));
                    }}),
    [](const testing::TestParamInfo<FailureCase> &tested) {
        return std::string(tested.param.name);
    });

// A save killed between writing its temporary file and putting it in place: the process dies
// inside the check, as under SIGKILL or a power cut.
void killedSave(const QString &path)
{
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        (void)saveAtomically(path, NewBytes, [](const QByteArray &) {
            raise(SIGKILL);
            return Status();
        });
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
}

struct Beside
{
    enum Kind
    {
        File,
        Folder,
        Link
    };
    const char *name;
    Kind kind;
    bool leftover;
};

const Beside kBeside[] = {
    {".zovil.dat.saving-AbCdEf", Beside::File, true},
    {".zovil.dat.saving-qwerty", Beside::File, true},
    {".zovil.dat.backup", Beside::File, false}, // a user's own hidden copy
    {".zovil.dat.AbCdEf", Beside::File, false},
    {"zovil.dat.lock", Beside::File, false},
    {"zovil.dat.journal", Beside::File, false},
    {"zovil.dat.journal.new", Beside::File, false},
    {"zovil.dat.journal.20240105-101500", Beside::File, false}, // set aside: a user's postings
    {"zovil.dat.saving-AbCdEf", Beside::File, false},
    {".zovil.dat.saving-AbCdE", Beside::File, false},
    {".zovil.dat.saving-AbCdEfG", Beside::File, false},
    {".zovil.dat.saving-AbC1Ef", Beside::File, false},
    {".zovil.dat.saving-Ab-dEf", Beside::File, false},
    {".zovil.dat.saving-\u00C4bCdEf", Beside::File, false},
    {".zovil.dat.journal", Beside::File, false},
    {".Zovil.dat.saving-AbCdEf", Beside::File, false},
    {".other.dat.saving-AbCdEf", Beside::File, false},
    {".zovil.dat.saving-QwErTy", Beside::Folder, false},
    {".zovil.dat.saving-LnKaBc", Beside::Link, false},
};

// Leftovers of killed saves go, and nothing else beside the workbook does.
TEST(AtomicFile, LeftoverTemporariesAloneAreRemoved)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("zovil.dat"));
    write(path, OldBytes);
    QStringList kept{QStringLiteral("zovil.dat")};
    int leftovers = 2;
    for (const Beside &b : kBeside) {
        const QString name = QString::fromUtf8(b.name);
        const QString at = dir.filePath(name);
        switch (b.kind) {
        case Beside::File:
            write(at, QByteArray("x"));
            break;
        case Beside::Folder:
            ASSERT_TRUE(QDir(dir.path()).mkdir(name));
            break;
        case Beside::Link:
            ASSERT_TRUE(QFile::link(path, at));
            break;
        }
        if (b.leftover)
            ++leftovers;
        else
            kept.append(name);
    }
    killedSave(path);
    killedSave(path);
    ASSERT_EQ(entries(dir.path()).size(), kept.size() + leftovers);

    EXPECT_EQ(removeLeftoverTemporaries(path), leftovers);
    kept.sort();
    QStringList left = entries(dir.path());
    left.sort();
    EXPECT_EQ(left, kept);
    EXPECT_EQ(contents(path), OldBytes);
}

// Through a link, the leftovers lie beside the file it leads to.
TEST(AtomicFile, LeftoversOfSavesThroughALinkAreRemoved)
{
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("data")));
    const QString real = dir.filePath(QStringLiteral("data/real.dat"));
    const QString link = dir.filePath(QStringLiteral("zovil.dat"));
    write(real, OldBytes);
    ASSERT_TRUE(QFile::link(real, link));
    killedSave(link);
    ASSERT_EQ(entries(dir.filePath(QStringLiteral("data"))).size(), 2);

    EXPECT_EQ(removeLeftoverTemporaries(link), 1);
    EXPECT_EQ(entries(dir.filePath(QStringLiteral("data"))),
              QStringList{QStringLiteral("real.dat")});
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(contents(real), OldBytes);
}

} // namespace
