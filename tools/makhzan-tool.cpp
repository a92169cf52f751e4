// makhzan-tool: what scripts and tests need besides the program: make a new stock workbook,
// print a sheet as CSV, check that a file opens, change its password, list and restore backups,
// write a report.
#include "tools/ReportCommand.h"
#include "tools/ToolCommands.h"
#include "workbook/Settings.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QTextStream>
#include <cstdio>
#include <memory>

int main(int argc, char **argv)
{
    // A report's PDF needs fonts, hence a GUI application; without a display, an offscreen one.
    const bool report = argc > 1 && qstrcmp(argv[1], "report") == 0;
    if (report && qEnvironmentVariableIsEmpty("DISPLAY") &&
        qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") &&
        qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    std::unique_ptr<QCoreApplication> application =
        report ? std::make_unique<QGuiApplication>(argc, argv)
               : std::make_unique<QCoreApplication>(argc, argv);
    QCoreApplication &app = *application;
    QCoreApplication::setApplicationName(QStringLiteral("makhzan-tool"));
    QCoreApplication::setOrganizationName(QStringLiteral("Makhzan"));
    QTextStream out(stdout), err(stderr);

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Companion of the Makhzan stock program.\n"
        "Commands:\n"
        "  new FILE [--force]     create an empty stock workbook\n"
        "  export FILE [--sheet N] print worksheet N (default 1) as CSV\n"
        "  check FILE [--measure] open the file and report its worksheets; with --measure\n"
        "                         also time the program's work on it and a save to a copy\n"
        "  passwd FILE            encrypt the file with a new password\n"
        "  report card|stock|journal FILE (--csv OUT | --pdf OUT)\n"
        "                         a report: the item card (--code C), the stock report\n"
        "                         (--as-of DATE, today by default) or the movement journal;\n"
        "                         --from and --to limit the card and the journal\n"
        "  backups FILE           list the backups kept beside the file\n"
        "  restore FILE BACKUP    put a backup back in place of the file\n"
        "The password comes from MAKHZAN_PASSWORD, else makhzan.ini in the user's configuration\n"
        "folder (~/.config/makhzan), else makhzan.ini beside this program."));
    parser.addHelpOption();
    parser.addPositionalArgument(
        QStringLiteral("command"),
        QStringLiteral("new, export, check, passwd, backups, restore or report"));
    parser.addPositionalArgument(QStringLiteral("file"), QStringLiteral("the workbook file"));
    const QCommandLineOption sheetOption(QStringLiteral("sheet"),
                                         QStringLiteral("worksheet number"), QStringLiteral("N"),
                                         QStringLiteral("1"));
    const QCommandLineOption forceOption(QStringLiteral("force"),
                                         QStringLiteral("replace an existing file"));
    const QCommandLineOption measureOption(QStringLiteral("measure"),
                                           QStringLiteral("time the work on the file (check)"));
    parser.addOption(sheetOption);
    parser.addOption(forceOption);
    parser.addOption(measureOption);
    const auto valueOption = [](const char *name, const char *help, const char *valueName) {
        return QCommandLineOption(QString::fromLatin1(name), QString::fromLatin1(help),
                                  QString::fromLatin1(valueName));
    };
    const QCommandLineOption codeOption = valueOption("code", "the item (report card)", "CODE");
    const QCommandLineOption fromOption = valueOption("from", "first date (report)", "DATE");
    const QCommandLineOption toOption = valueOption("to", "last date (report)", "DATE");
    const QCommandLineOption asOfOption = valueOption("as-of", "stock as of (report)", "DATE");
    const QCommandLineOption csvOption = valueOption("csv", "write the report as CSV", "OUT");
    const QCommandLineOption pdfOption = valueOption("pdf", "write the report as PDF", "OUT");
    for (const auto &o : {codeOption, fromOption, toOption, asOfOption, csvOption, pdfOption})
        parser.addOption(o);
    parser.process(app);

    if (report) {
        const QStringList args = parser.positionalArguments();
        if (args.size() != 3) {
            err << parser.helpText();
            return 2;
        }
        const QString folder = QCoreApplication::applicationDirPath();
        ReportCommand::Options o;
        o.kind = args[1];
        o.file = args[2];
        o.code = parser.value(codeOption);
        o.csv = parser.value(csvOption);
        o.pdf = parser.value(pdfOption);
        o.order = Settings::dateOrder(folder);
        o.form = Settings::dateForm(folder);
        if (!ReportCommand::readDate(parser.value(fromOption), o.order, o.from) ||
            !ReportCommand::readDate(parser.value(toOption), o.order, o.to) ||
            !ReportCommand::readDate(parser.value(asOfOption), o.order, o.asOf)) {
            err << QStringLiteral("report: a date that cannot be read") << Qt::endl;
            return 2;
        }
        return ReportCommand(Settings::password(folder), out, err).run(o);
    }

    const QStringList args = parser.positionalArguments();
    const qsizetype expected = !args.isEmpty() && args[0] == u"restore" ? 3 : 2;
    if (args.size() != expected) {
        err << parser.helpText();
        return 2;
    }
    ToolCommands commands(Settings::password(QCoreApplication::applicationDirPath()), out, err);
    const QString &command = args[0], &file = args[1];
    if (command == u"new")
        return commands.newWorkbook(file, parser.isSet(forceOption));
    if (command == u"export") {
        bool ok = false;
        const int sheet = parser.value(sheetOption).toInt(&ok);
        if (!ok)
            return 2;
        return commands.exportCsv(file, sheet);
    }
    if (command == u"check")
        return commands.check(file, parser.isSet(measureOption));
    if (command == u"passwd")
        return commands.changePassword(file);
    if (command == u"backups")
        return commands.listBackups(file);
    if (command == u"restore")
        return commands.restore(file, args[2]);
    err << QStringLiteral("unknown command: %1").arg(command) << Qt::endl;
    return 2;
}
