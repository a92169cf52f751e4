#include "spreadsheet/base/ProgressMeter.h"
#include "spreadsheet/book/Workbook.h"
#include "spreadsheet/crypto/EncryptedPackage.h"
#include "spreadsheet/crypto/PasswordKey.h"
#include "spreadsheet/io/AtomicFile.h"
#include "spreadsheet/xlsx/PackageWriter.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <iterator>
#include <memory>
#include <vector>

using namespace spreadsheet;

namespace {

const QString kPassword = QStringLiteral("كلمة-سر");

// Two worksheets, the second a table of numbers and repeated texts.
std::unique_ptr<Workbook> table(int rows)
{
    auto book = std::make_unique<Workbook>();
    book->addWorksheet(QStringLiteral("الحركات"))
        ->setValue(1, 1, Value::text(QStringLiteral("رأس")));
    Worksheet *sheet = book->addWorksheet(QStringLiteral("الأصناف"));
    for (int row = 1; row <= rows; ++row) {
        sheet->setValue(row, 1, Value::number(row));
        sheet->setValue(row, 2, Value::text(QStringLiteral("صنف %1").arg(row % 50)));
        sheet->setValue(row, 3, Value::number(row * 0.25));
    }
    return book;
}

std::vector<int> savedProgress(Workbook &book, const QString &path, bool encrypted, bool *ok)
{
    std::vector<int> seen;
    book.setSaveProgress([&seen](int permille) { seen.push_back(permille); });
    *ok = book.saveAs(path, encrypted ? kPassword : QString()).ok();
    book.setSaveProgress({});
    return seen;
}

bool rising(const std::vector<int> &seen)
{
    return std::adjacent_find(seen.begin(), seen.end(), std::greater_equal<int>()) == seen.end();
}

struct SaveCase
{
    const char *name;
    bool encrypted;
    int rows; // past 10,000 the worksheet is written on a thread of its own
};

class SaveProgress : public testing::TestWithParam<SaveCase>
{
};

TEST_P(SaveProgress, RisesFromZeroToTheEnd)
{
    QTemporaryDir dir;
    auto book = table(GetParam().rows);
    bool ok = false;
    const std::vector<int> seen =
        savedProgress(*book, dir.filePath(QStringLiteral("zovil.dat")), GetParam().encrypted, &ok);

    ASSERT_TRUE(ok);
    ASSERT_GE(seen.size(), 5u) << testing::PrintToString(seen);
    EXPECT_EQ(seen.front(), 0);
    EXPECT_TRUE(rising(seen)) << testing::PrintToString(seen);
    EXPECT_EQ(seen.back(), ProgressMeter::kEnd);
}

INSTANTIATE_TEST_SUITE_P(
    Table, SaveProgress,
    testing::Values(SaveCase{"plainSmall", false, 10}, SaveCase{"encryptedSmall", true, 10},
                    SaveCase{"plainLarge", false, 60000}, SaveCase{"encryptedLarge", true, 60000}),
    [](const testing::TestParamInfo<SaveCase> &tested) { return std::string(tested.param.name); });

// A worksheet of several pieces moves the package's progress piece by piece, not only at the
// start and the end.
TEST(PackageProgress, MovesWithTheWorksheet)
{
    Workbook book;
    Worksheet *sheet = book.addWorksheet(QStringLiteral("ورقة"));
    for (int row = 1; row <= 9000; ++row) {
        for (int column = 1; column <= 20; ++column)
            sheet->setValue(row, column, Value::number(row * 100.25 + column));
    }
    std::vector<double> seen;
    auto zip = xlsx::PackageWriter::write(book, [&seen](double done) { seen.push_back(done); });

    ASSERT_TRUE(zip.ok());
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    EXPECT_EQ(seen.back(), 1.0);
    std::vector<double> midway;
    std::copy_if(seen.begin(), seen.end(), std::back_inserter(midway),
                 [](double done) { return done > 0.2 && done < 0.8; });
    midway.erase(std::unique(midway.begin(), midway.end()), midway.end());
    EXPECT_GE(midway.size(), 2u) << testing::PrintToString(midway);
}

// The steps after the package (encrypting it, writing the file, decrypting what was read back)
// tell their progress piece by piece too, so that a save's figure moves all along.
struct StepCase
{
    const char *name;
    std::function<bool(const QByteArray &package, const QString &folder,
                       const StepProgress &progress)>
        run;
};

class SaveStep : public testing::TestWithParam<StepCase>
{
};

TEST_P(SaveStep, MovesPieceByPiece)
{
    QTemporaryDir dir;
    QByteArray package(3 << 20, 'x'); // several of each step's pieces
    for (qsizetype i = 0; i < package.size(); i += 4096)
        package[i] = char(i / 4096);
    std::vector<double> seen;
    ASSERT_TRUE(
        GetParam().run(package, dir.path(), [&seen](double done) { seen.push_back(done); }));

    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end())) << testing::PrintToString(seen);
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back(), 1.0);
    const auto midway =
        std::count_if(seen.begin(), seen.end(), [](double done) { return done > 0 && done < 1; });
    EXPECT_GE(midway, 2) << testing::PrintToString(seen);
}

INSTANTIATE_TEST_SUITE_P(
    Table, SaveStep,
    testing::Values(
        StepCase{"encrypt",
                 [](const QByteArray &package, const QString &, const StepProgress &progress) {
                     return crypto::encryptPackage(package, kPassword, progress).ok();
                 }},
        StepCase{
            "write",
            [](const QByteArray &package, const QString &folder, const StepProgress &progress) {
                return io::saveAtomically(folder + QStringLiteral("/zovil.dat"), package, {}, {},
                                          progress)
                    .ok();
            }},
        StepCase{"decryptWhatWasReadBack",
                 [](const QByteArray &package, const QString &, const StepProgress &progress) {
                     const auto sealed = crypto::encryptPackage(package, kPassword);
                     if (!sealed)
                         return false;
                     const auto back = crypto::decryptPackage(sealed.value(), kPassword, progress);
                     return back.ok() && back.value() == package;
                 }}),
    [](const testing::TestParamInfo<StepCase> &tested) { return std::string(tested.param.name); });

struct FailureCase
{
    const char *name;
    bool encrypted;
    // Prepares the folder and answers a path that cannot be saved to.
    std::function<QString(const QString &folder)> prepare;
};

class FailedSaveProgress : public testing::TestWithParam<FailureCase>
{
};

// A save that fails after the package is made never reports the end, so a watcher cannot
// take it for one that succeeded.
TEST_P(FailedSaveProgress, StopsShortOfTheEnd)
{
    QTemporaryDir dir;
    auto book = table(100);
    bool ok = true;
    const std::vector<int> seen =
        savedProgress(*book, GetParam().prepare(dir.path()), GetParam().encrypted, &ok);

    ASSERT_FALSE(ok);
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.front(), 0);
    EXPECT_TRUE(rising(seen)) << testing::PrintToString(seen);
    EXPECT_LT(seen.back(), ProgressMeter::kEnd);
}

QString underAFile(const QString &folder)
{
    QFile file(folder + QStringLiteral("/file"));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    return file.fileName() + QStringLiteral("/zovil.dat");
}

QString folderInPlace(const QString &folder)
{
    EXPECT_TRUE(QDir(folder).mkdir(QStringLiteral("zovil.dat")));
    return folder + QStringLiteral("/zovil.dat");
}

INSTANTIATE_TEST_SUITE_P(Table, FailedSaveProgress,
                         testing::Values(FailureCase{"plainUnderAFile", false, underAFile},
                                         FailureCase{"encryptedUnderAFile", true, underAFile},
                                         FailureCase{"plainFolderInPlace", false, folderInPlace},
                                         FailureCase{"encryptedFolderInPlace", true,
                                                     folderInPlace}),
                         [](const testing::TestParamInfo<FailureCase> &tested) {
                             return std::string(tested.param.name);
                         });

} // namespace

namespace {

// A save of an encrypted workbook runs the password's hash rounds once: the check of the written
// file reuses the key the encryption derived. An open runs them once more, as it must; and a
// second save with a new salt runs them again.
TEST(SaveKey, DerivedOncePerSave)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("zovil.dat"));
    auto book = table(10);
    const int before = crypto::PasswordKey::roundsRunOnThisThread();
    ASSERT_TRUE(book->saveAs(path, kPassword).ok());
    EXPECT_EQ(crypto::PasswordKey::roundsRunOnThisThread() - before, 1);
    ASSERT_TRUE(book->Save().ok());
    EXPECT_EQ(crypto::PasswordKey::roundsRunOnThisThread() - before, 2);
    auto back = Workbook::open(path, kPassword);
    ASSERT_TRUE(back.ok());
    EXPECT_EQ(crypto::PasswordKey::roundsRunOnThisThread() - before, 3);
    EXPECT_EQ(back.value()->Worksheets(2)->value(10, 1), Value::number(10));
    EXPECT_FALSE(Workbook::open(path, QStringLiteral("غلط")).ok());
}

} // namespace
