// makhzan-tool check names the worksheets that hold the two tables and how it found them, on
// workbooks that LibreOffice and openpyxl saved; with --measure it works with the first item
// code, whatever number format shows it.
#include "tests/support/TestProcess.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

struct CheckCase
{
    const char *file; // in the corpus
    const char *line;
};

class CheckTables : public testing::TestWithParam<CheckCase>
{
};

TEST_P(CheckTables, SaysWhereTheTablesAre)
{
    TestProcess::Options options;
    options.environment.insert(QStringLiteral("MAKHZAN_PASSWORD"), QStringLiteral("58402638514"));
    options.timeoutMs = 60'000;
    const TestProcess::Run p = TestProcess::run(
        QStringLiteral(MAKHZAN_TOOL),
        {QStringLiteral("check"), QStringLiteral(MAKHZAN_CORPUS "/") + GetParam().file}, options);
    EXPECT_EQ(p.exitCode, 0) << p.errors.toStdString();
    const QString out = p.out;
    EXPECT_TRUE(out.contains(QString::fromUtf8(GetParam().line))) << out.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Corpus, CheckTables,
    testing::Values(
        CheckCase{"marked-inserted.xlsx",
                  "  ورقة الأصناف: الأصناف، ورقة الحركات: الحركات (عُرفتا بعلامتيهما)"},
        CheckCase{"program-marked-edited.xlsx",
                  "  ورقة الأصناف: الأصناف، ورقة الحركات: حركة المخزن (عُرفتا بعلامتيهما)"},
        CheckCase{"half-marked.xlsx", "(بترتيبهما: لا علامات)"},
        CheckCase{"unmarked.xlsx",
                  "  ورقة الأصناف: الأصناف، ورقة الحركات: الحركات (بترتيبهما: لا علامات)"}),
    [](const testing::TestParamInfo<CheckCase> &tested) {
        std::string name = tested.param.file;
        name.resize(name.find('.'));
        for (char &c : name)
            c = c == '-' ? '_' : c;
        return name;
    });

// Workbooks made by tests/data/reports/make_first_codes.py, by the name given there.
class MeasureFirstCode : public testing::TestWithParam<const char *>
{
};

TEST_P(MeasureFirstCode, SelectsPostsAndSaves)
{
    // the measure saves a copy beside the file: the file goes where a copy may be written
    QTemporaryDir dir;
    const QString file =
        dir.filePath(QStringLiteral("first-code-%1.xlsx").arg(QString::fromUtf8(GetParam())));
    ASSERT_TRUE(QFile::copy(QStringLiteral(MAKHZAN_REPORTS_DATA "/first-code-%1.xlsx")
                                .arg(QString::fromUtf8(GetParam())),
                            file));
    TestProcess::Options options;
    options.timeoutMs = 60'000;
    const TestProcess::Run p =
        TestProcess::run(QStringLiteral(MAKHZAN_TOOL),
                         {QStringLiteral("check"), file, QStringLiteral("--measure")}, options);
    EXPECT_EQ(p.exitCode, 0) << p.errors.toStdString();
    const QString out = p.out;
    for (const char *figure : {"selection ", "posting ", "summary refresh ", "save "})
        EXPECT_TRUE(out.contains(QString::fromUtf8(figure))) << figure << "\n" << out.toStdString();
}

INSTANTIATE_TEST_SUITE_P(NumberFormats, MeasureFirstCode,
                         testing::Values("padded", "thousands", "leading-zeros", "barcode"),
                         [](const testing::TestParamInfo<const char *> &tested) {
                             std::string name = tested.param;
                             for (char &c : name)
                                 c = c == '-' ? '_' : c;
                             return name;
                         });

} // namespace
