// makhzan-tool check names the worksheets that hold the two tables and how it found them, on
// workbooks that LibreOffice and openpyxl saved.
#include "tests/support/TestProcess.h"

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
    testing::Values(CheckCase{"marked-inserted.xlsx",
                              "  items: الأصناف, movements: الحركات (found by their marks)"},
                    CheckCase{"program-marked-edited.xlsx",
                              "  items: الأصناف, movements: حركة المخزن (found by their marks)"},
                    CheckCase{"half-marked.xlsx", "(by position: no marks)"},
                    CheckCase{"unmarked.xlsx",
                              "  items: الأصناف, movements: الحركات (by position: no marks)"}),
    [](const testing::TestParamInfo<CheckCase> &tested) {
        std::string name = tested.param.file;
        name.resize(name.find('.'));
        for (char &c : name)
            c = c == '-' ? '_' : c;
        return name;
    });

} // namespace
