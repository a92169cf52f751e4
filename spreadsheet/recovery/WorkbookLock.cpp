#include "spreadsheet/recovery/WorkbookLock.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QThread>

#ifndef Q_OS_WIN
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace spreadsheet::recovery {

namespace {

// A holder writes its process id right after making the file; one still without a readable id
// after this long was left by a process that died in between.
constexpr qint64 WritingTimeMs = 1000;

struct Nameless
{
    enum What
    {
        Removed, // gone: try again
        Held,    // a live process has it, or it cannot be told
        Young,   // may still be being written: look again after waitMs
    } what;
    qint64 waitMs = 0;
};

Nameless byAge(const QString &path)
{
    const qint64 age = qAbs(QFileInfo(path).lastModified().msecsTo(QDateTime::currentDateTime()));
    if (age < WritingTimeMs)
        return {Nameless::Young, WritingTimeMs - age};
    return {Nameless::Removed};
}

// Removes a lock file that names no holder unless a live process holds it. Qt keeps an flock
// on the lock file it holds (from just after making it), and a dead process holds none; the
// age covers the instant between making the file and locking it.
Nameless removeNameless(const QString &path, const QLockFile &lock)
{
#ifndef Q_OS_WIN
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return {errno == ENOENT ? Nameless::Removed : Nameless::Held};
    Nameless out{Nameless::Held};
    struct stat opened = {}, named = {};
    qint64 pid = 0;
    QString host, application;
    // Under the flock, and while the name still leads to the file locked, nobody else removes
    // it or makes it anew.
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &opened) == 0 &&
        ::stat(name.constData(), &named) == 0 && opened.st_dev == named.st_dev &&
        opened.st_ino == named.st_ino && !lock.getLockInfo(&pid, &host, &application)) {
        out = byAge(path);
        if (out.what == Nameless::Removed && ::unlink(name.constData()) != 0)
            out = {Nameless::Held};
    }
    ::close(fd);
    return out;
#else
    // A live holder keeps the file open without sharing its removal.
    Nameless out = byAge(path);
    if (out.what == Nameless::Removed && !QFile::remove(path) && QFile::exists(path))
        out = {Nameless::Held};
    return out;
#endif
}

} // namespace

WorkbookLock::WorkbookLock(const QString &workbookPath)
    : m_lock(std::make_unique<QLockFile>(lockPath(workbookPath)))
{
    m_lock->setStaleLockTime(0);
}

WorkbookLock::~WorkbookLock() = default;

QString WorkbookLock::lockPath(const QString &workbookPath)
{
    return workbookPath + QStringLiteral(".lock");
}

Status WorkbookLock::tryLock()
{
    // Qt takes over a lock whose holder is dead; one naming no holder is taken over here. A few
    // rounds only: another copy starting now may take it first.
    m_waitedMs = 0;
    for (int round = 0; round < 3; ++round) {
        if (m_lock->isLocked() || m_lock->tryLock(0))
            return {};
        if (m_lock->error() != QLockFile::LockFailedError || holder())
            break;
        const Nameless nameless = removeNameless(m_lock->fileName(), *m_lock);
        if (nameless.what == Nameless::Held)
            break;
        if (nameless.what == Nameless::Young) {
            QThread::msleep(quint64(nameless.waitMs));
            m_waitedMs += nameless.waitMs;
        }
    }
    switch (m_lock->error()) {
    case QLockFile::LockFailedError: {
        const auto who = holder();
        return Status(ErrorCode::Locked,
                      who ? QStringLiteral("pid %1 on %2").arg(who->pid).arg(who->host)
                          : QStringLiteral("lock file in use"));
    }
    case QLockFile::PermissionError:
        return Status(ErrorCode::FileUnreadable, QStringLiteral("no permission for the lock file"));
    default:
        return Status(ErrorCode::FileUnreadable, QStringLiteral("lock file not made"));
    }
}

void WorkbookLock::unlock()
{
    m_lock->unlock();
}

bool WorkbookLock::isLocked() const
{
    return m_lock->isLocked();
}

std::optional<WorkbookLock::Holder> WorkbookLock::holder() const
{
    Holder h;
    QString application;
    if (!m_lock->getLockInfo(&h.pid, &h.host, &application))
        return std::nullopt;
    return h;
}

} // namespace spreadsheet::recovery
