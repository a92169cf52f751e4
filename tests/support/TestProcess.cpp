/*
 * Runs a program to its end with QProcess and collects what it wrote. The options set the
 * environment, the working folder and where standard error goes. The input is written and then the
 * write channel is closed. The call waits up to the timeout, and a program still running then is
 * killed and its errors get a note. Output and errors are decoded as UTF-8.
 */
#include "tests/support/TestProcess.h"

#include <QProcess>

namespace TestProcess {

Run run(const QString &program, const QStringList &arguments, const Options &options)
{
    QProcess process;
    process.setProcessEnvironment(options.environment);
    if (!options.folder.isEmpty())
        process.setWorkingDirectory(options.folder);
    // Kept leaves QProcess's default of separate channels, so standard error is read on its own;
    // with Merged the errors field comes back empty.
    if (options.errors == Errors::Merged)
        process.setProcessChannelMode(QProcess::MergedChannels);
    else if (options.errors == Errors::Forwarded)
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(program, arguments);
    // The start uses the same timeout; a failed start gives exit code -1, no output, and the
    // program's name with Qt's reason.
    if (!process.waitForStarted(options.timeoutMs))
        return {-1, {}, program + QStringLiteral(": ") + process.errorString()};
    // Nothing more to read for a program that asks: it sees the end of its input.
    process.write(options.input);
    process.closeWriteChannel();
    const bool ended = process.waitForFinished(options.timeoutMs);
    if (!ended) {
        // The wait after killing uses QProcess's default timeout, so the output read below is
        // whatever the program had written before it was stopped.
        process.kill();
        process.waitForFinished();
    }
    Run result;
    result.exitCode =
        ended && process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.out = QString::fromUtf8(process.readAllStandardOutput());
    result.errors = QString::fromUtf8(process.readAllStandardError());
    // Integer division: a timeout of 1500 ms reads as "1 s".
    if (!ended)
        result.errors += QStringLiteral("\n%1 did not end within %2 s")
                             .arg(program)
                             .arg(options.timeoutMs / 1000);
    return result;
}

} // namespace TestProcess
