#pragma once

#include <QString>
#include <QStringList>
#include <QTextStream>

// The subcommands of makhzan-tool. Each returns the process exit code.
class ToolCommands
{
public:
    ToolCommands(QString password, QTextStream &out, QTextStream &err);

    int newWorkbook(const QString &path, bool force);
    int exportCsv(const QString &path, int sheet);
    int check(const QString &path);
    // The new password comes from the terminal (asked twice, not echoed) or, when standard
    // input is not a terminal, from its first line.
    int changePassword(const QString &path);

private:
    int fail(const QString &message);

    QString m_password;
    QTextStream &m_out;
    QTextStream &m_err;
};
