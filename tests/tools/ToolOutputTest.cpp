// What makhzan-tool writes, as a shop's keeper reads it on a terminal: each line in one language
// (Arabic for the tool's own words; paths, option names and the help as they are), no bidi
// isolates, which a terminal shows as stray marks, and nothing of Qt's own on standard error.
// Its manual page and its help name every command of its table.
#include "tools/ToolCommand.h"

#include "tests/support/TestProcess.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <algorithm>

#include <gtest/gtest.h>

namespace {

struct OutputCase
{
    const char *name;
    bool workbook;         // made with `new` first
    QStringList arguments; // {file} and {dir} stand for the workbook and its folder
    int exitCode;
    const char16_t *said; // a line of the output or of the errors holds it
};

void PrintTo(const OutputCase &c, std::ostream *os)
{
    *os << c.name;
}

TestProcess::Options quietEnvironment()
{
    TestProcess::Options options;
    options.environment.insert(QStringLiteral("MAKHZAN_PASSWORD"), QStringLiteral("58402638514"));
    // No display and no runtime folder, as on a server or in a cron job: Qt would complain.
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XDG_RUNTIME_DIR"})
        options.environment.remove(QString::fromLatin1(name));
    return options;
}

// The line without what the user gave and the option names: what is left is the tool's own words.
QString ownWords(QString line, const QStringList &given)
{
    for (const QString &text : given)
        line.remove(text);
    static const QRegularExpression option(QStringLiteral("--[a-z-]+"));
    return line.remove(option);
}

bool hasArabic(const QString &text)
{
    return std::any_of(text.begin(), text.end(),
                       [](QChar c) { return c.script() == QChar::Script_Arabic && c.isLetter(); });
}

bool hasLatin(const QString &text)
{
    return std::any_of(text.begin(), text.end(),
                       [](QChar c) { return c.script() == QChar::Script_Latin && c.isLetter(); });
}

class ToolOutput : public testing::TestWithParam<OutputCase>
{
};

TEST_P(ToolOutput, IsOneLanguageALineWithoutMarksOrQtNoise)
{
    const OutputCase &c = GetParam();
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("zovil.dat"));
    const TestProcess::Options options = quietEnvironment();
    if (c.workbook) {
        const auto made =
            TestProcess::run(QStringLiteral(MAKHZAN_TOOL), {QStringLiteral("new"), file}, options);
        ASSERT_EQ(made.exitCode, 0) << made.errors.toStdString();
    }
    QStringList arguments = c.arguments;
    for (QString &argument : arguments)
        argument.replace(QStringLiteral("{file}"), file)
            .replace(QStringLiteral("{dir}"), dir.path());
    const auto ran = TestProcess::run(QStringLiteral(MAKHZAN_TOOL), arguments, options);
    EXPECT_EQ(ran.exitCode, c.exitCode) << ran.errors.toStdString();

    const QString all = ran.out + ran.errors;
    EXPECT_TRUE(all.contains(QString::fromUtf16(c.said))) << all.toStdString();
    for (char16_t isolate : {u'\u2066', u'\u2067', u'\u2068', u'\u2069'})
        EXPECT_FALSE(all.contains(QChar(isolate))) << all.toStdString();
    EXPECT_FALSE(ran.errors.contains(QStringLiteral("XDG_RUNTIME_DIR")))
        << ran.errors.toStdString();
    EXPECT_FALSE(ran.errors.contains(QStringLiteral("QStandardPaths"))) << ran.errors.toStdString();
    // What the user typed (paths, a command, a date) is echoed as given: not the tool's words.
    QStringList given =
        arguments + QStringList{file, dir.filePath(QStringLiteral("backups")), dir.path()};
    std::sort(given.begin(), given.end(),
              [](const QString &a, const QString &b) { return a.size() > b.size(); });
    for (const QString &line : all.split(u'\n')) {
        const QString words = ownWords(line, given);
        EXPECT_FALSE(hasArabic(words) && hasLatin(words)) << line.toStdString();
    }
}

const OutputCase kOutputCases[] = {
    {"NewWorkbook", false, {"new", "{file}"}, 0, u"أنشئ مصنف مخزون جديد: "},
    {"NewOverAFile", true, {"new", "{file}"}, 1, u"الملف موجود بالفعل، ولم يتغير شيء"},
    {"Check", true, {"check", "{file}"}, 0, u"  1. الأصناف — الصفوف: 6، الأعمدة: 6، من اليمين"},
    {"CheckTables", true, {"check", "{file}"}, 0, u"(عُرفتا بعلامتيهما)"},
    // The failure's detail (the path) is isolated in a box, and plain here.
    {"CheckAMissingFile", false, {"check", "{dir}/missing.dat"}, 1, u"الملف غير موجود"},
    {"NoBackups", true, {"backups", "{file}"}, 0, u"لا نسخ احتياطية في: "},
    {"ASheetNumberThatIsNone", true, {"export", "{file}", "--sheet", "x"}, 2, u"رقم ورقة غير صالح"},
    {"AnUnknownCommand", true, {"frobnicate", "{file}"}, 2, u"أمر غير معروف: frobnicate"},
    // A report starts Qt's graphical side, which warns without a runtime folder.
    {"AReportWithoutATarget", true, {"report", "stock", "{file}"}, 1, u"أين يُكتب التقرير؟"},
    {"ACardWithoutACode",
     true,
     {"report", "card", "{file}", "--csv", "{dir}/card.csv"},
     1,
     u"كارت أي صنف؟"},
    {"AReportOfAnUnknownKind",
     true,
     {"report", "week", "{file}", "--csv", "{dir}/week.csv"},
     1,
     u"نوع تقرير غير معروف: week"},
    {"ADateThatIsNone",
     true,
     {"report", "journal", "{file}", "--from", "soon"},
     2,
     u"تاريخ لا يمكن"},
    {"RestoreOfNoBackup", true, {"restore", "{file}", "none.dat"}, 1, u"خطأ وقت التشغيل"},
};

INSTANTIATE_TEST_SUITE_P(Commands, ToolOutput, testing::ValuesIn(kOutputCases),
                         [](const testing::TestParamInfo<OutputCase> &tested) {
                             return std::string(tested.param.name);
                         });

// Every command of the tool's table is in its manual page, in the synopsis and among the
// commands, and in its help.
TEST(ToolCommandTable, ManualPageAndHelpNameEveryCommand)
{
    QFile page(QStringLiteral(MAKHZAN_SOURCE_DIR "/packaging/makhzan-tool.1"));
    ASSERT_TRUE(page.open(QIODevice::ReadOnly));
    const QString manual = QString::fromUtf8(page.readAll());
    const auto help = TestProcess::run(QStringLiteral(MAKHZAN_TOOL), {QStringLiteral("--help")},
                                       quietEnvironment());
    ASSERT_EQ(help.exitCode, 0) << help.errors.toStdString();
    ASSERT_FALSE(ToolCommand::all().empty());
    for (const ToolCommand &command : ToolCommand::all()) {
        const QString name = QString::fromLatin1(command.name);
        EXPECT_TRUE(manual.contains(QStringLiteral(".B makhzan\\-tool ") + name + u'\n'))
            << command.name;
        EXPECT_TRUE(manual.contains(QStringLiteral(".BI ") + name + QStringLiteral(" \"")))
            << command.name;
        EXPECT_TRUE(help.out.contains(QStringLiteral("\n  ") + name + u' ')) << command.name;
    }
}

} // namespace
