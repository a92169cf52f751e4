#pragma once

#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>

// A recovery_driver run seen from outside: started on a folder, its lines read as they come, and
// killed with SIGKILL when the runner says so.
class DriverProcess
{
public:
    DriverProcess(const QString &folder, const QStringList &arguments);
    ~DriverProcess(); // a driver still running is killed
    DriverProcess(const DriverProcess &) = delete;
    DriverProcess &operator=(const DriverProcess &) = delete;

    // Reads lines for this long, or until the driver ends.
    void readFor(int milliseconds);
    // Reads until a line of this kind came; false when the driver ended or the time ran out first.
    bool readUntil(const QString &kind, int milliseconds);
    // SIGKILL, then the lines it had written. False when the driver had already ended.
    bool kill();
    // Waits for the driver's own end; false when it did not end normally in time.
    bool finish(int milliseconds);
    int exitCode() const { return m_process.exitCode(); }
    qint64 processId() const { return m_pid; }
    void send(const QByteArray &line);

    bool has(const QString &kind) const;
    // The fields of every line of one kind, in order.
    QList<QStringList> lines(const QString &kind) const;
    // The last lines, for a failure report.
    QString tail() const;

private:
    void take();

    QProcess m_process;
    qint64 m_pid = 0;
    QList<QStringList> m_lines;
};
