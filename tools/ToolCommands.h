#pragma once

#include <QString>
#include <QStringList>
#include <QTextStream>
#include <memory>

namespace spreadsheet {
class Workbook;
}

// The subcommands of makhzan-tool. Each returns the process exit code.
class ToolCommands
{
public:
    ToolCommands(QString password, QTextStream &out, QTextStream &err);

    int newWorkbook(const QString &path, bool force);
    int exportCsv(const QString &path, int sheet);
    // With measure, also times the program's own work on the file (running totals, one
    // selection, one posting, the summary refresh, a save to a copy beside it) and peak memory.
    int check(const QString &path, bool measure);
    // The new password comes from the terminal (asked twice, not echoed) or, when standard
    // input is not a terminal, from its first line.
    int changePassword(const QString &path);
    // The backups kept beside the file, oldest first: when, how large, the rows of each sheet.
    int listBackups(const QString &path);
    // Puts a backup (its name in the backups folder, or a path) back in place of the file; the
    // file as it was becomes a backup first. Refused while the program holds the file.
    int restore(const QString &path, const QString &backup);

private:
    int fail(const QString &message);
    void say(const QString &line);
    int measure(std::unique_ptr<spreadsheet::Workbook> book, qint64 openMs);

    QString m_password;
    QTextStream &m_out;
    QTextStream &m_err;
};
