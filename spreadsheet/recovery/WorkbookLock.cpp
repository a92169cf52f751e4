#include "spreadsheet/recovery/WorkbookLock.h"

#include <QLockFile>

namespace spreadsheet::recovery {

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
    if (m_lock->isLocked() || m_lock->tryLock(0))
        return {};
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
