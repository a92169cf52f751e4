#pragma once

#include <QString>
#include <span>

// One command of makhzan-tool: its name, how many arguments follow it and its lines of the help.
// The table is the tool's whole list of commands; its manual page names every one.
struct ToolCommand
{
    const char *name;
    int arguments; // after the name: FILE, or two of KIND FILE and FILE BACKUP
    const char *help;

    static std::span<const ToolCommand> all();
    // The command of that name, or null.
    static const ToolCommand *find(const QString &name);
    // The help's list of commands.
    static QString helpLines();
    // A line as the tool writes it: a terminal shows text in the order it is written, so the
    // isolates that keep a path in place inside right-to-left text would show as stray marks.
    static QString plain(QString line);
};
