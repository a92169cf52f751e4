#pragma once

#include <QString>
#include <QStringList>

// The lines a driver writes on its standard output, one fact a line, fields split by tabs:
//   prompt <text>          a question the program asked (answered as a careful user would)
//   message <text>         a message box other than the posting's success
//   row <A> <B> ... <F>    a movements row after the start (rows 2 down, in order)
//   ready                  the main window is up
//   failed                 the start-up failed (its message came before)
//   shown <i>              the success message of movement i was shown
//   saved <i>              the workbook was saved after movement i
//   held                   waiting for a line on standard input
//   done                   ended through the exit button
class DriverProtocol
{
public:
    static QString line(const QString &kind, const QStringList &fields = {});
    // Splits a line into its kind and fields.
    static QStringList split(const QString &line);

private:
    static QString escape(const QString &text);
    static QString unescape(const QString &text);
};
