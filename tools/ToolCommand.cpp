/*
 * Holds the tool's fixed table of commands. It finds a command by exact name, builds the help's
 * command list, and strips directional isolate characters from a line before it is printed.
 */
#include "tools/ToolCommand.h"

namespace {

constexpr ToolCommand kCommands[] = {
    {"new", 1, "new FILE [--force]      create an empty stock workbook"},
    {"export", 1, "export FILE [--sheet N] print worksheet N (default 1) as CSV"},
    {"check", 1,
     "check FILE [--measure]  open the file and report its worksheets; with --measure\n"
     "                        also time the program's work on it and a save to a copy"},
    {"passwd", 1, "passwd FILE             encrypt the file with a new password"},
    {"report", 2,
     "report card|stock|journal FILE (--csv OUT | --pdf OUT)\n"
     "                        a report: the item card (--code C), the stock report\n"
     "                        (--as-of DATE, today by default) or the movement journal;\n"
     "                        --from and --to limit the card and the journal"},
    {"backups", 1, "backups FILE            list the backups kept beside the file"},
    {"restore", 2, "restore FILE BACKUP     put a backup back in place of the file"},
};

} // namespace

std::span<const ToolCommand> ToolCommand::all()
{
    return kCommands;
}

const ToolCommand *ToolCommand::find(const QString &name)
{
    for (const ToolCommand &command : kCommands) {
        // An exact, case-sensitive match: "Report" finds nothing.
        if (name == QLatin1StringView(command.name))
            return &command;
    }
    return nullptr;
}

QString ToolCommand::helpLines()
{
    QString lines;
    for (const ToolCommand &command : kCommands) {
        // Each help line gets a two-space indent. Continuation lines in the table already carry
        // the padding that aligns them under the description column.
        for (const QString &line : QString::fromUtf8(command.help).split(u'\n'))
            lines += QStringLiteral("  ") + line + u'\n';
    }
    return lines;
}

QString ToolCommand::plain(QString line)
{
    // U+2066 to U+2069 are the four Unicode directional isolate controls; all other characters are
    // kept.
    line.removeIf([](QChar c) { return c.unicode() >= 0x2066 && c.unicode() <= 0x2069; });
    return line;
}
