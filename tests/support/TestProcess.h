#pragma once

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

// Programs run to their end by the tests (the program, its tool, the peer scripts, pdftotext):
// started, fed, waited for, and what they said kept.
namespace TestProcess {

// Where standard error goes: kept apart, merged into the output (a script whose whole output
// tells what differs), or passed on to the test's own.
enum class Errors
{
    Kept,
    Merged,
    Forwarded
};

struct Options
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    QString folder;   // the working folder; the test's own when empty
    QByteArray input; // standard input, closed after it
    int timeoutMs = 120'000;
    Errors errors = Errors::Kept;
};

// What a program run said: its exit code (-1 when it did not end normally in time), output and
// errors.
struct Run
{
    int exitCode = -1;
    QString out;
    QString errors;
};

// Starts the program and waits for its end; one that runs past its time is killed, and its
// errors say so.
Run run(const QString &program, const QStringList &arguments, const Options &options = {});

} // namespace TestProcess
