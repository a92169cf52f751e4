#include "spreadsheet/io/BackupPolicy.h"

#include <QSet>

#include <algorithm>
#include <numeric>
#include <vector>

namespace spreadsheet::io {

BackupPolicy::BackupPolicy(int recentSaves, int days) : m_recentSaves(recentSaves), m_days(days) {}

QList<int> BackupPolicy::toRemove(const QList<QDateTime> &times, const QDateTime &now) const
{
    // Newest first; among equal times the later position, the copy made last, first.
    std::vector<int> order(size_t(times.size()));
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), [&times](int a, int b) {
        return times[a] != times[b] ? times[a] > times[b] : a > b;
    });

    std::vector<bool> kept(order.size(), false);
    for (size_t i = 0; i < order.size() && i < size_t(std::max(m_recentSaves, 0)); ++i)
        kept[size_t(order[i])] = true;
    // A day's last backup holds the workbook as the day ended.
    const QDate today = now.date();
    const QDate firstDay = today.addDays(1 - qint64(m_days));
    QSet<QDate> daysSeen;
    for (int i : order) {
        const QDate day = times[i].date();
        if (day < firstDay || day > today || daysSeen.contains(day))
            continue;
        daysSeen.insert(day);
        kept[size_t(i)] = true;
    }

    QList<int> removed;
    for (int i = 0; i < int(kept.size()); ++i) {
        if (!kept[size_t(i)])
            removed.append(i);
    }
    return removed;
}

} // namespace spreadsheet::io
