#pragma once

#include <QDateTime>
#include <QList>

namespace spreadsheet::io {

// Which backups of a workbook stay: the newest few saves, and the newest one of each of the
// last days; every other one goes. Times are those in the backups' names, local to the machine.
class BackupPolicy
{
public:
    static constexpr int kRecentSaves = 20;
    static constexpr int kDays = 60;

    BackupPolicy() = default;
    BackupPolicy(int recentSaves, int days);

    // The positions in times of the backups to remove, now being the time of the save that
    // asks, in ascending order. Times in any order; a time after now counts as recent.
    QList<int> toRemove(const QList<QDateTime> &times, const QDateTime &now) const;

    int recentSaves() const { return m_recentSaves; }
    int days() const { return m_days; }

private:
    int m_recentSaves = kRecentSaves;
    int m_days = kDays;
};

} // namespace spreadsheet::io
