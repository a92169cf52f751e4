#include "forms/Appearance.h"
#include "forms/Form1.h"
#include "forms/Form2.h"
#include "forms/MessageBox.h"
#include "forms/ReportWindow.h"
#include "spreadsheet/base/Error.h"
#include "spreadsheet/book/Application.h"
#include "spreadsheet/book/Workbook.h"
#include "spreadsheet/ui/SpreadsheetWindow.h"
#include "workbook/Settings.h"
#include "workbook/StockSession.h"
#include "workbook/WorkbookLocation.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QFileInfo>
#include <QMenuBar>
#include <QPointer>
#include <QTextStream>

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <memory>

namespace {

// In a box the path is isolated, to keep its slashes in place inside the right-to-left text; a
// terminal shows text in the order written, where the isolates would be stray marks.
QString starterCreated(const QString &path, bool inBox)
{
    return QStringLiteral("هذا أول تشغيل للبرنامج: أنشئ مصنف مخزون جديد فارغ في %1")
        .arg(inBox ? spreadsheet::leftToRight(path) : path);
}

// A message as a terminal is to show it: without the isolates that keep a path in place in a box.
QString onTerminal(QString message)
{
    message.removeIf([](QChar c) { return c.unicode() >= 0x2066 && c.unicode() <= 0x2069; });
    return message;
}

// Opens the workbook as the start-up does, without a window, and reports what it found: a
// check that the program finds, makes and opens the workbook it is meant to.
int checkWorkbook(const QString &path, const QString &password, bool created)
{
    QTextStream out(stdout), err(stderr);
    if (created)
        out << starterCreated(path, false) << Qt::endl;
    // The start's own path, without the journal: a check leaves no unsaved work to continue.
    StockSession session;
    StockSession::OpenOptions options;
    options.journal = false;
    options.notice = [&err](const QString &message) { err << onTerminal(message) << Qt::endl; };
    if (const spreadsheet::Status opened = session.open(path, password, options); !opened) {
        err << onTerminal(opened.error().message()) << Qt::endl;
        return 1;
    }
    out << QStringLiteral("workbook: %1\nworksheets: %2")
               .arg(path)
               .arg(session.book()->worksheetCount())
        << Qt::endl;
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    // The check, the help and the version need no display: they start no windows.
    const auto given = [&](std::initializer_list<const char *> names) {
        return std::any_of(argv + 1, argv + argc, [&](const char *argument) {
            return std::any_of(names.begin(), names.end(),
                               [&](const char *name) { return std::strcmp(argument, name) == 0; });
        });
    };
    const bool checkOnly = given({"--check"});
    const bool noWindow =
        checkOnly || given({"-h", "--help", "--help-all", "-?", "-v", "--version"});
    std::unique_ptr<QCoreApplication> core = noWindow
                                                 ? std::make_unique<QCoreApplication>(argc, argv)
                                                 : std::make_unique<QApplication>(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("makhzan"));
    QCoreApplication::setOrganizationName(QStringLiteral("Makhzan"));
    QCoreApplication::setApplicationVersion(QStringLiteral(MAKHZAN_VERSION));
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Makhzan, stock keeping for a shop."));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption checkOption(
        QStringLiteral("check"),
        QStringLiteral("open the workbook without a window, report it and end"));
    parser.addOption(checkOption);
    parser.addPositionalArgument(QStringLiteral("file"),
                                 QStringLiteral("the workbook to open (default: zovil.dat)"),
                                 QStringLiteral("[FILE]"));
    parser.process(*core);
    const QStringList files = parser.positionalArguments();
    if (files.size() > 1)
        parser.showHelp(2);

    const QString programFolder = QCoreApplication::applicationDirPath();
    const QString password = Settings::password(programFolder);
    QString path;
    bool created = false;
    if (!files.isEmpty()) {
        path = QFileInfo(files.first()).absoluteFilePath();
    } else {
        const WorkbookLocation location(programFolder, Settings::userDataFolder());
        path = location.path();
        const auto made = location.prepare(password);
        if (!made) {
            if (checkOnly) {
                QTextStream(stderr) << onTerminal(made.error().message()) << Qt::endl;
                return 1;
            }
            Appearance::apply(static_cast<QApplication &>(*core));
            MessageBox::show(made.error().message());
            return 1;
        }
        created = made.value();
    }
    if (checkOnly)
        return checkWorkbook(path, password, created);

    QApplication &app = static_cast<QApplication &>(*core);
    Appearance::apply(app);
    if (created)
        MessageBox::show(starterCreated(path, true));
    int exitCode = 1;
    {
        // The spreadsheet component outlives every window that shows its workbooks, and the
        // program, not the session, owns it: the session lets go of its handles after the
        // component has asked about unsaved changes on quit.
        spreadsheet::Application excel;
        StockSession session(&excel);
        // The one window of the component: it follows Visible from here to the end.
        spreadsheet::SpreadsheetWindow sheetWindow(&excel);
        ReportWindow::addMenu(sheetWindow.menuBar(), &excel, &sheetWindow);

        // The splash window owns the main window. It goes when the main window hands the
        // program over to the spreadsheet window, or at the end.
        QPointer<Form1> splash = new Form1(session, programFolder);
        splash->setWorkbookPath(path);
        if (splash->Form_Load()) {
            Form2 *form = splash->mainWindow();
            form->setSpreadsheetWindow(&sheetWindow);
            QObject::connect(form, &Form2::handedOver, splash.data(), &QObject::deleteLater);
            exitCode = app.exec();
        }
        delete splash.data();
        session.release();
    }
    return exitCode;
}
