#pragma once

#include "spreadsheet/base/Error.h"
#include "spreadsheet/io/AtomicFile.h"
#include "spreadsheet/io/BackupPolicy.h"

#include <QDateTime>
#include <QList>
#include <QRegularExpression>
#include <QString>

#include <functional>

namespace spreadsheet::io {

// The time a backup is named after; the rotation counts days by it.
using BackupClock = std::function<QDateTime()>;

struct BackupOptions
{
    BackupClock clock;        // empty: the system's local time
    SaveDeviceFactory device; // empty: straight to the file; a test fails it part way
    BackupPolicy policy;
};

struct BackupEntry
{
    QString path;
    QDateTime time;
    qint64 size = 0;
};

// The earlier copies of one workbook, in the folder "backups" beside it, each named after the
// workbook and the time it was kept: zovil.dat's of 14 December 2026, 09:05:30, is
// zovil-2026-12-14-090530.dat (with -2, -3... after the time when that name is taken). Backups
// are the file's own bytes, encrypted as it was; nothing is written in the clear.
class BackupFolder
{
public:
    explicit BackupFolder(QString workbookPath, BackupOptions options = {});

    static QString folderOf(const QString &workbookPath);
    QString folder() const { return m_folder; }

    // This workbook's backups, oldest first. Other files in the folder are none of them.
    QList<BackupEntry> list() const;

    // Copies the workbook file as it is on disk into the folder, with the care of a save:
    // written beside, flushed, read back and compared, renamed into place. Answers the copy's
    // path. Error: BackupFailed (detail: the path and the reason); no copy is left then.
    [[nodiscard]] Result<QString> keepCopy() const;

    // Removes the backups that the policy no longer keeps, as of the clock's time. A file that
    // cannot be removed stays for a later save to try again. Answers how many went.
    int prune() const;

    // Removes what copies cut short by a killed process left in the folder (see
    // removeLeftoverTemporaries). Only while holding the workbook's one-writer lock.
    int removeLeftoverTemporaries() const;

private:
    QDateTime now() const;
    QString nameFor(const QDateTime &time, int sequence) const;
    QRegularExpression namePattern() const;

    QString m_workbook;
    QString m_folder;
    BackupOptions m_options;
};

} // namespace spreadsheet::io
