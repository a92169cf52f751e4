// The program as a package installs it: cmake --install into a staging folder (DESTDIR), then
// the installed program started headless with a fresh home, as a new user starts it.
#include "spreadsheet/book/Workbook.h"

#include "tests/support/TestProcess.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QRegularExpression>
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
    // Named after the AppStream id, as AppStream has a desktop program's files.
    static QString desktopEntry()
    {
        return QStringLiteral("/usr/share/applications/" MAKHZAN_APP_ID ".desktop");
    }
    static QString metainfo()
    {
        return QStringLiteral("/usr/share/metainfo/" MAKHZAN_APP_ID ".metainfo.xml");
    }
    static QString textOf(const QString &path)
    {
        QFile file(installed(path));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }
    static QString gunzipped(const QString &path)
    {
        return TestProcess::run(QStringLiteral("gzip"), {QStringLiteral("-dc"), installed(path)})
            .out;
    }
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
                         desktopEntry(),
                         metainfo(),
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
    QFile desktop(installed(desktopEntry()));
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
    // A terminal shows the path as it is, without the isolates a box puts around it.
    EXPECT_FALSE(failed.errors.contains(QChar(0x2066))) << failed.errors.toStdString();
    EXPECT_FALSE(QFileInfo::exists(missing));
    EXPECT_FALSE(QFileInfo::exists(dataWorkbook()));
}

// appstreamcli finds nothing to say, pedantic notes included, and the entry it launches is there.
TEST_F(Installed, MetadataValidates)
{
    TestProcess::Options options;
    options.errors = TestProcess::Errors::Merged;
    const ProgramRun validated = TestProcess::run(
        QStringLiteral("appstreamcli"),
        {QStringLiteral("validate"), QStringLiteral("--pedantic"), QStringLiteral("--no-net"),
         QStringLiteral("--explain"), installed(metainfo())},
        options);
    EXPECT_EQ(validated.exitCode, 0) << validated.out.toStdString();
    EXPECT_FALSE(validated.out.contains(
        QRegularExpression(QStringLiteral("^[EWIP]: "), QRegularExpression::MultilineOption)))
        << validated.out.toStdString();
    const QString xml = textOf(metainfo());
    EXPECT_TRUE(xml.contains(QStringLiteral("<id>" MAKHZAN_APP_ID "</id>"))) << xml.toStdString();
    EXPECT_TRUE(xml.contains(
        QStringLiteral("<launchable type=\"desktop-id\">" MAKHZAN_APP_ID ".desktop</launchable>")));
    EXPECT_TRUE(QFileInfo(installed(desktopEntry())).isFile());
}

// The maintainer is the build's one setting wherever the installation names one.
TEST_F(Installed, NamesOneMaintainer)
{
    const QString maintainer = QStringLiteral(MAKHZAN_MAINTAINER);
    const qsizetype open = maintainer.indexOf(u'<');
    ASSERT_GT(open, 0);
    const QString name = maintainer.left(open).trimmed();
    const QString address = maintainer.mid(open + 1).chopped(1);
    const QString xml = textOf(metainfo());
    EXPECT_TRUE(xml.contains(QStringLiteral("<developer_name>%1</developer_name>").arg(name)));
    EXPECT_TRUE(xml.contains(QStringLiteral("<update_contact>%1</update_contact>").arg(address)));
    EXPECT_TRUE(textOf(QStringLiteral("/usr/share/doc/makhzan/copyright"))
                    .contains(QStringLiteral("Upstream-Contact: ") + maintainer + u'\n'));
    EXPECT_TRUE(gunzipped(QStringLiteral("/usr/share/doc/makhzan/changelog.gz"))
                    .contains(QStringLiteral(" -- ") + maintainer + QStringLiteral("  ")));
    QFile cpack(QStringLiteral(MAKHZAN_BUILD_DIR "/CPackConfig.cmake"));
    ASSERT_TRUE(cpack.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(cpack.readAll())
                    .contains(QStringLiteral("set(CPACK_PACKAGE_CONTACT \"%1\")").arg(maintainer)));
}

// The manual page of the program names its windows and the tool's reports.
TEST_F(Installed, ManualPageNamesTheWindows)
{
    const QString page = gunzipped(QStringLiteral("/usr/share/man/man1/makhzan.1.gz"));
    for (const char *words : {".SH WINDOWS", ".B The main window", ".B The spreadsheet window",
                              ".B The report windows", "\\-\\-version"})
        EXPECT_TRUE(page.contains(QString::fromUtf8(words))) << words;
}

struct NoDisplayCase
{
    const char *argument;
    const char *said;
};

class NoDisplay : public Installed, public testing::WithParamInterface<NoDisplayCase>
{
};

// The help and the version need no display: without one, and with no platform named, they are
// printed rather than ending in Qt's error about its platform plugin.
TEST_P(NoDisplay, AnswersOnTheTerminal)
{
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        m_env.remove(QString::fromLatin1(name));
    const ProgramRun answered =
        run(QStringLiteral("/usr/bin/makhzan"), {QString::fromLatin1(GetParam().argument)});
    EXPECT_EQ(answered.exitCode, 0) << answered.errors.toStdString();
    EXPECT_TRUE(answered.out.contains(QString::fromLatin1(GetParam().said)))
        << answered.out.toStdString();
    EXPECT_TRUE(answered.errors.isEmpty()) << answered.errors.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Options, NoDisplay,
                         testing::Values(NoDisplayCase{"--help", "--check"},
                                         NoDisplayCase{"-h", "[FILE]"},
                                         NoDisplayCase{"--version", "makhzan " MAKHZAN_VERSION},
                                         NoDisplayCase{"-v", MAKHZAN_VERSION}),
                         [](const testing::TestParamInfo<NoDisplayCase> &tested) {
                             std::string name;
                             for (const char *c = tested.param.argument; *c; ++c)
                                 if (*c != '-')
                                     name += *c;
                             return name;
                         });

} // namespace
