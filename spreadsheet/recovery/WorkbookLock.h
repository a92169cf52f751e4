#pragma once

#include "spreadsheet/base/Error.h"

#include <QString>
#include <memory>
#include <optional>

class QLockFile;

namespace spreadsheet::recovery {

// One writer per workbook: a lock file beside it (path + ".lock") holding the process id and
// host of the copy of the program that has it open. A lock left by a process that no longer
// runs on this host is taken over, and so is a lock file that names no holder at all (a process
// killed between making the file and writing it) once no live process has it open as its lock.
// A lock never goes stale by age alone, since a copy of the program may stay open for days.
class WorkbookLock
{
public:
    struct Holder
    {
        qint64 pid = 0;
        QString host;
    };

    explicit WorkbookLock(const QString &workbookPath);
    ~WorkbookLock(); // unlocks
    WorkbookLock(const WorkbookLock &) = delete;
    WorkbookLock &operator=(const WorkbookLock &) = delete;

    static QString lockPath(const QString &workbookPath);

    // Takes the lock. It waits only on a lock file that names no holder and was made less than a
    // second ago, which a live process may still be writing. Errors: Locked (another live process
    // holds it; the detail names its process id and host), FileUnreadable (the lock file cannot be
    // made there).
    Status tryLock();
    void unlock();
    bool isLocked() const;
    // Who holds the lock now, as its file says.
    std::optional<Holder> holder() const;
    // How long the last tryLock() waited on a lock file too young to name its holder; 0 when it
    // waited on nothing.
    qint64 waitedMs() const { return m_waitedMs; }

private:
    std::unique_ptr<QLockFile> m_lock;
    qint64 m_waitedMs = 0;
};

} // namespace spreadsheet::recovery
