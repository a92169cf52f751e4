// makhzan-tool export prints numbers as their cells show them. openpyxl writes the workbooks and,
// reading them back, the CSV expected of each (make_export_workbooks.py).
#include "tests/support/TestProcess.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class ExportFormats : public ::testing::TestWithParam<const char *>
{
public:
    // The script runs once for every parameter, writing each workbook and the CSV expected of it
    // into one folder the tests share. Its failure is not asserted here but recorded, so each test
    // fails and shows the script's output.
    static void SetUpTestSuite()
    {
        // Held on the heap so the folder lives from the first test until TearDownTestSuite deletes
        // it, and the folder with it.
        s_dir = new QTemporaryDir;
        TestProcess::Options options;
        // Merged, so the script's output and errors come in the order it wrote them.
        options.errors = TestProcess::Errors::Merged;
        const TestProcess::Run python =
            TestProcess::run(QStringLiteral(MAKHZAN_PYTHON),
                             {QStringLiteral(MAKHZAN_EXPORT_SCRIPT), s_dir->path()}, options);
        s_made = python.exitCode == 0;
        s_scriptOutput = (python.out + python.errors).toStdString();
    }
    static void TearDownTestSuite()
    {
        delete s_dir;
        s_dir = nullptr;
    }

protected:
    static inline QTemporaryDir *s_dir = nullptr;
    static inline bool s_made = false;
    static inline std::string s_scriptOutput;
};

TEST_P(ExportFormats, PrintsWhatTheCellsShow)
{
    ASSERT_TRUE(s_made) << s_scriptOutput;
    const QString name = QLatin1String(GetParam());
    QFile expected(s_dir->filePath(name + QLatin1String(".csv")));
    ASSERT_TRUE(expected.open(QIODevice::ReadOnly));

    TestProcess::Options options;
    // The value of the password does not matter for these files.
    options.environment.insert(QStringLiteral("MAKHZAN_PASSWORD"),
                               QStringLiteral("unused for a plain file"));
    options.timeoutMs = 60'000;
    const TestProcess::Run tool = TestProcess::run(
        QStringLiteral(MAKHZAN_TOOL),
        {QStringLiteral("export"), s_dir->filePath(name + QLatin1String(".xlsx"))}, options);
    EXPECT_EQ(tool.exitCode, 0) << tool.errors.toStdString();
    // Compared as whole byte strings, so any difference in number text or line ends shows in the
    // failure.
    EXPECT_EQ(tool.out.toStdString(), expected.readAll().toStdString());
}

INSTANTIATE_TEST_SUITE_P(Workbooks, ExportFormats,
                         ::testing::Values("dates1900", "dates1904", "nostyles"),
                         [](const ::testing::TestParamInfo<const char *> &tested) {
                             // The parameters double as test names, so they must stay valid name
                             // characters, with no '-'.
                             return std::string(tested.param);
                         });

} // namespace
