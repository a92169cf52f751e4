/*
 * Runs the recovery driver as a child process and keeps its standard output as parsed protocol
 * lines in m_lines. Every read goes through take(), which drains only complete lines, so a line
 * whose newline has not arrived waits for a later read. readFor and readUntil wait against a
 * deadline measured from their own start. kill and finish drain again once the process has
 * stopped, so lines written just before the end are kept. has, lines and tail only query what has
 * been gathered so far.
 */
#include "DriverProcess.h"

#include "DriverProtocol.h"

#include <QElapsedTimer>

DriverProcess::DriverProcess(const QString &folder, const QStringList &arguments)
{
    m_process.setReadChannel(QProcess::StandardOutput);
    // The driver's warnings go to the test's log.
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // The folder goes first as the driver's one positional argument, then the options.
    m_process.start(QStringLiteral(RECOVERY_DRIVER), QStringList{folder} + arguments);
    // m_pid stays 0 when the driver did not start within 30 seconds; the lock holder's id is
    // compared against this value.
    if (m_process.waitForStarted(30'000))
        m_pid = m_process.processId();
}

DriverProcess::~DriverProcess()
{
    // Only a driver still running is killed, then reaped so no zombie outlives the object.
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished(30'000);
    }
}

void DriverProcess::take()
{
    // canReadLine needs a newline in the buffer; every line the driver writes through
    // DriverProtocol::line ends with one.
    while (m_process.canReadLine())
        m_lines.append(DriverProtocol::split(QString::fromUtf8(m_process.readLine())));
}

void DriverProcess::readFor(int milliseconds)
{
    QElapsedTimer clock;
    clock.start();
    // The remaining time is recomputed from the clock after each wait: with 500 ms and data at 200
    // ms, the next wait is about 300 ms.
    for (qint64 left = milliseconds; left > 0 && m_process.state() == QProcess::Running;
         left = milliseconds - clock.elapsed()) {
        m_process.waitForReadyRead(int(left));
        take();
    }
    // Catches lines that arrived as the loop ended because the process stopped running.
    take();
}

bool DriverProcess::readUntil(const QString &kind, int milliseconds)
{
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        // has() looks at every line gathered so far, so a matching line read by an earlier call
        // ends this one at once.
        take();
        if (has(kind))
            return true;
        const qint64 left = milliseconds - clock.elapsed();
        // A driver that has ended cannot send more, so waiting on it would be useless.
        if (left <= 0 || m_process.state() != QProcess::Running)
            return false;
        m_process.waitForReadyRead(int(left));
    }
}

bool DriverProcess::kill()
{
    take();
    // Taken before the kill: a driver that had already ended gives false even if it had crashed on
    // its own.
    const bool running = m_process.state() == QProcess::Running;
    m_process.kill(); // SIGKILL on this system
    // Reaped before anything else starts: a dead process that is not reaped still holds its
    // process id, and the lock it left would look alive.
    m_process.waitForFinished(30'000);
    take();
    return running && m_process.exitStatus() == QProcess::CrashExit;
}

bool DriverProcess::finish(int milliseconds)
{
    // QProcess also returns false when the process had already finished before this call.
    if (!m_process.waitForFinished(milliseconds))
        return false;
    take();
    // A nonzero exit code still counts as a normal end; callers check exitCode() apart.
    return m_process.exitStatus() == QProcess::NormalExit;
}

void DriverProcess::send(const QByteArray &line)
{
    m_process.write(line);
    // Blocks until the line reached the driver's standard input, up to 30 seconds.
    m_process.waitForBytesWritten(30'000);
}

bool DriverProcess::has(const QString &kind) const
{
    for (const QStringList &line : m_lines) {
        // QString::split never returns an empty list, so every line has a kind, possibly empty.
        if (line.first() == kind)
            return true;
    }
    return false;
}

QList<QStringList> DriverProcess::lines(const QString &kind) const
{
    QList<QStringList> out;
    for (const QStringList &line : m_lines) {
        if (line.first() == kind)
            out.append(line.mid(1));
    }
    return out;
}

QString DriverProcess::tail() const
{
    QStringList out;
    // The last 12 lines at most: with 5 lines the start is 0, with 20 it is 8.
    for (qsizetype i = qMax<qsizetype>(0, m_lines.size() - 12); i < m_lines.size(); ++i)
        out.append(m_lines[i].join(QLatin1Char(' ')));
    return out.join(QLatin1Char('\n'));
}
