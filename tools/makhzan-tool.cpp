// makhzan-tool: what scripts and tests need besides the program: make a new stock workbook,
// print a sheet as CSV, check that a file opens, change its password, list and restore backups,
// write a report.
#include "tools/ReportCommand.h"
#include "tools/ToolCommand.h"
#include "tools/ToolCommands.h"
#include "workbook/Settings.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QTextStream>
#include <cstdio>
#include <memory>
#include <utility>

namespace {

// Qt's warnings (a runtime folder it had to make up, fonts it looked for) are no concern of the
// tool's user and would mix English into its output: only what ends the process is said.
void quietQt(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    // Every message type but fatal is dropped; a fatal message is still written to standard error
    // before Qt ends the process.
    if (type == QtFatalMsg)
        std::fprintf(stderr, "%s\n", qPrintable(message));
}

} // namespace

int main(int argc, char **argv)
{
    // Installed before any application object exists, so warnings raised while the application
    // starts up are already silenced.
    qInstallMessageHandler(quietQt);
    // A report's PDF needs fonts, hence a GUI application; without a display, an offscreen one.
    const bool report = argc > 1 && qstrcmp(argv[1], "report") == 0;
    // Offscreen is chosen only when neither an X nor a Wayland display is set and no platform was
    // named; a platform the user set is left alone.
    if (report && qEnvironmentVariableIsEmpty("DISPLAY") &&
        qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") &&
        qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Held through the base class so that one object can be either kind; the choice rests on the
    // first raw argument, read before the parser has run.
    std::unique_ptr<QCoreApplication> application =
        report ? std::make_unique<QGuiApplication>(argc, argv)
               : std::make_unique<QCoreApplication>(argc, argv);
    QCoreApplication &app = *application;
    QCoreApplication::setApplicationName(QStringLiteral("makhzan-tool"));
    QCoreApplication::setOrganizationName(QStringLiteral("Makhzan"));
    QTextStream out(stdout), err(stderr);

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Companion of the Makhzan stock program.\nCommands:\n") +
        ToolCommand::helpLines() +
        QStringLiteral(
            "The password comes from MAKHZAN_PASSWORD, else makhzan.ini in the user's "
            "configuration\nfolder (~/.config/makhzan), else makhzan.ini beside this program."));
    parser.addHelpOption();
    parser.addPositionalArgument(QStringLiteral("command"),
                                 QStringLiteral("one of the commands above"));
    parser.addPositionalArgument(QStringLiteral("file"), QStringLiteral("the workbook file"));
    // The default "1" means that export without --sheet passes sheet 1 to exportCsv.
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
    // Options made here take a value but have no default, so parser.value gives an empty string
    // when they are absent.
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
    // process handles --help and unknown options itself and ends the process there.
    parser.process(app);

    const QStringList args = parser.positionalArguments();
    // args[0] is the command name; find gives null for a name it does not know.
    const ToolCommand *command = args.isEmpty() ? nullptr : ToolCommand::find(args[0]);
    if (!args.isEmpty() && !command)
        err << QStringLiteral("أمر غير معروف: %1").arg(args[0]) << Qt::endl;
    // The positional count must be exactly the name plus the arguments the command declares, so a
    // command declaring 2 needs 3; an unknown command also ends here with exit code 2 after its
    // message.
    if (!command || args.size() != 1 + command->arguments) {
        err << parser.helpText();
        return 2;
    }
    // Passed to Settings, whose password search ends at the makhzan.ini beside the program, as the
    // help text says.
    const QString folder = QCoreApplication::applicationDirPath();
    // The report path reads args[1] as the report kind and args[2] as the file, which the count
    // check above has guaranteed.
    if (report) {
        ReportCommand::Options o;
        o.kind = args[1];
        o.file = args[2];
        o.code = parser.value(codeOption);
        o.csv = parser.value(csvOption);
        o.pdf = parser.value(pdfOption);
        // The date order is read before the dates because readDate needs it to parse them.
        o.order = Settings::dateOrder(folder);
        o.form = Settings::dateForm(folder);
        // The three date options are read in turn into their fields, and the first one that cannot
        // be read ends the process with 2.
        for (const auto &[option, date] :
             {std::pair{&fromOption, &o.from}, std::pair{&toOption, &o.to},
              std::pair{&asOfOption, &o.asOf}}) {
            if (!ReportCommand::readDate(parser.value(*option), o.order, *date)) {
                err << QStringLiteral("تاريخ لا يمكن قراءته: %1").arg(parser.value(*option))
                    << Qt::endl;
                return 2;
            }
        }
        return ReportCommand(Settings::password(folder), out, err).run(o);
    }

    ToolCommands commands(Settings::password(folder), out, err);
    // file refers into args, which lives until main returns.
    const QString name = QString::fromLatin1(command->name), &file = args[1];
    if (name == u"new")
        return commands.newWorkbook(file, parser.isSet(forceOption));
    if (name == u"export") {
        bool ok = false;
        // toInt must read the whole value, so "2x" or an empty value gives exit code 2; zero or
        // negative numbers are passed on unchecked here.
        const int sheet = parser.value(sheetOption).toInt(&ok);
        if (!ok) {
            err << QStringLiteral("رقم ورقة غير صالح: %1").arg(parser.value(sheetOption))
                << Qt::endl;
            return 2;
        }
        return commands.exportCsv(file, sheet);
    }
    if (name == u"check")
        return commands.check(file, parser.isSet(measureOption));
    if (name == u"passwd")
        return commands.changePassword(file);
    if (name == u"backups")
        return commands.listBackups(file);
    // args[2] is the backup's name in the backups folder, or a path to it.
    if (name == u"restore")
        return commands.restore(file, args[2]);
    // A command that find knows but that is not dispatched above ends as a usage error.
    return 2;
}
