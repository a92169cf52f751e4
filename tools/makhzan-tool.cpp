// makhzan-tool: what scripts and tests need besides the program: make a new stock workbook,
// print a sheet as CSV, check that a file opens, change its password, list and restore backups.
#include "tools/ToolCommands.h"
#include "workbook/Settings.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTextStream>
#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("makhzan-tool"));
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
        "  backups FILE           list the backups kept beside the file\n"
        "  restore FILE BACKUP    put a backup back in place of the file\n"
        "The password comes from MAKHZAN_PASSWORD, else makhzan.ini in the user's configuration\n"
        "folder (~/.config/makhzan), else makhzan.ini beside this program."));
    parser.addHelpOption();
    parser.addPositionalArgument(QStringLiteral("command"),
                                 QStringLiteral("new, export, check, passwd, backups or restore"));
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
    parser.process(app);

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
