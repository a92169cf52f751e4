// The program as a package installs it: cmake --install into a staging folder (DESTDIR), then
// the installed program started headless with a fresh home, as a new user starts it.
#include "spreadsheet/book/Workbook.h"

#include "tests/support/TestProcess.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

const QString Password = QStringLiteral("كلمة المتجر");

using ProgramRun = TestProcess::Run;

class Installed : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_stage = new QTemporaryDir;
        TestProcess::Options options;
        options.environment.insert(QStringLiteral("DESTDIR"), s_stage->path());
        options.errors = TestProcess::Errors::Merged;
        options.timeoutMs = 300'000;
        const ProgramRun install =
            TestProcess::run(QStringLiteral(CMAKE_COMMAND),
                             {QStringLiteral("--install"), QStringLiteral(MAKHZAN_BUILD_DIR),
                              QStringLiteral("--prefix"), QStringLiteral("/usr")},
                             options);
        s_installed = install.exitCode == 0;
        s_installLog = new QString(install.out + install.errors);
    }
    static void TearDownTestSuite()
    {
        delete s_stage;
        delete s_installLog;
    }

    void SetUp() override
    {
        ASSERT_TRUE(s_installed) << s_installLog->toStdString();
        // A user who has never started the program: an empty home with the password setting
        // in the configuration folder.
        m_env = QProcessEnvironment::systemEnvironment();
        m_env.remove(QStringLiteral("MAKHZAN_PASSWORD"));
        m_env.insert(QStringLiteral("HOME"), home());
        m_env.insert(QStringLiteral("XDG_DATA_HOME"), home() + QStringLiteral("/.local/share"));
        m_env.insert(QStringLiteral("XDG_CONFIG_HOME"), home() + QStringLiteral("/.config"));
        m_env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        ASSERT_TRUE(QDir().mkpath(home() + QStringLiteral("/.config/makhzan")));
        QFile ini(home() + QStringLiteral("/.config/makhzan/makhzan.ini"));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write("[workbook]\npassword=" + Password.toUtf8() + "\n");
    }

    static QString installed(const QString &path) { return s_stage->path() + path; }
    QString home() const { return m_home.filePath(QStringLiteral("home")); }
    QString dataWorkbook() const
    {
        return home() + QStringLiteral("/.local/share/makhzan/zovil.dat");
    }

    ProgramRun run(const QString &program, const QStringList &arguments) const
    {
        TestProcess::Options options;
        options.environment = m_env;
        options.folder = m_home.path();
        return TestProcess::run(installed(program), arguments, options);
    }

    static QTemporaryDir *s_stage;
    static QString *s_installLog;
    static bool s_installed;
    QTemporaryDir m_home;
    QProcessEnvironment m_env;
};

QTemporaryDir *Installed::s_stage = nullptr;
QString *Installed::s_installLog = nullptr;
bool Installed::s_installed = false;

TEST_F(Installed, HoldsWhatADesktopProgramNeeds)
{
    QStringList missing;
    QStringList files = {QStringLiteral("/usr/bin/makhzan"),
                         QStringLiteral("/usr/bin/makhzan-tool"),
                         QStringLiteral("/usr/share/applications/makhzan.desktop"),
                         QStringLiteral("/usr/share/metainfo/makhzan.metainfo.xml"),
                         QStringLiteral("/usr/share/man/man1/makhzan.1.gz"),
                         QStringLiteral("/usr/share/man/man1/makhzan-tool.1.gz"),
                         QStringLiteral("/usr/share/doc/makhzan/copyright")};
    for (int size : {16, 32, 48, 128, 256})
        files << QStringLiteral("/usr/share/icons/hicolor/%1x%1/apps/makhzan.png").arg(size);
    for (const QString &file : files) {
        if (!QFileInfo(installed(file)).isFile())
            missing << file;
    }
    EXPECT_TRUE(missing.isEmpty()) << missing.join(u' ').toStdString();
    QFile desktop(installed(QStringLiteral("/usr/share/applications/makhzan.desktop")));
    ASSERT_TRUE(desktop.open(QIODevice::ReadOnly));
    EXPECT_TRUE(desktop.readAll().contains("\nExec=makhzan %f\n"));
}

TEST_F(Installed, FirstStartMakesTheWorkbookInTheDataFolder)
{
    const ProgramRun first = run(QStringLiteral("/usr/bin/makhzan"), {QStringLiteral("--check")});
    ASSERT_EQ(first.exitCode, 0) << first.errors.toStdString();
    EXPECT_TRUE(first.out.contains(QStringLiteral("أنشئ مصنف مخزون جديد فارغ")))
        << first.out.toStdString();
    EXPECT_TRUE(first.out.contains(dataWorkbook())) << first.out.toStdString();
    EXPECT_TRUE(first.out.contains(QStringLiteral("workbook: ") + dataWorkbook() + u'\n'));
    // Encrypted with the user's password setting.
    const auto book = spreadsheet::Workbook::open(dataWorkbook(), Password);
    ASSERT_TRUE(book.ok()) << book.error().message().toStdString();
    EXPECT_EQ(book.value()->worksheetCount(), 2);
    EXPECT_FALSE(QFileInfo::exists(installed(QStringLiteral("/usr/bin/zovil.dat"))));

    // The next start opens it and says nothing about making one.
    const ProgramRun second = run(QStringLiteral("/usr/bin/makhzan"), {QStringLiteral("--check")});
    ASSERT_EQ(second.exitCode, 0) << second.errors.toStdString();
    EXPECT_EQ(second.out, QStringLiteral("workbook: %1\nworksheets: 2\n").arg(dataWorkbook()));
}

TEST_F(Installed, OpensTheWorkbookItIsGiven)
{
    const QString other = m_home.filePath(QStringLiteral("other shop.dat"));
    const ProgramRun made =
        run(QStringLiteral("/usr/bin/makhzan-tool"), {QStringLiteral("new"), other});
    ASSERT_EQ(made.exitCode, 0) << made.errors.toStdString();
    // Named relative to the folder it starts in, as a file manager passes it.
    const ProgramRun opened = run(QStringLiteral("/usr/bin/makhzan"),
                                  {QStringLiteral("--check"), QStringLiteral("other shop.dat")});
    ASSERT_EQ(opened.exitCode, 0) << opened.errors.toStdString();
    EXPECT_EQ(opened.out, QStringLiteral("workbook: %1\nworksheets: 2\n").arg(other));
    EXPECT_FALSE(QFileInfo::exists(dataWorkbook()));
}

TEST_F(Installed, AMissingNamedWorkbookIsNamedInTheMessage)
{
    const QString missing = m_home.filePath(QStringLiteral("missing.dat"));
    const ProgramRun failed =
        run(QStringLiteral("/usr/bin/makhzan"), {QStringLiteral("--check"), missing});
    EXPECT_EQ(failed.exitCode, 1);
    EXPECT_TRUE(failed.errors.contains(missing)) << failed.errors.toStdString();
    EXPECT_FALSE(QFileInfo::exists(missing));
    EXPECT_FALSE(QFileInfo::exists(dataWorkbook()));
}

} // namespace
