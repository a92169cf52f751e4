#include "workbook/PendingWork.h"

#include "workbook/StockLayout.h"

#include <QSet>
#include <QStringList>

using namespace StockLayout;

PendingWork PendingWork::of(const std::vector<spreadsheet::recovery::JournalEntry> &changes,
                            int itemsPosition, int movementsPosition)
{
    // A posting writes a dated movement row; a new item a coded item row. Every other row
    // touched in a table, each header edit and each summary refresh is one other change.
    QSet<int> postings, movementRows, newItems, itemRows;
    QSet<quint64> cells;
    bool header = false, summary = false;
    for (const auto &c : changes) {
        const bool filled = !c.value.isEmpty();
        if (c.sheet == movementsPosition && c.row >= kFirstRow && c.column >= kMoveDate &&
            c.column <= kMoveBalance) {
            (c.column == kMoveDate && filled ? postings : movementRows).insert(c.row);
        } else if (c.sheet == itemsPosition && c.row == kSelectionRow &&
                   c.column == kSelectionColumn) {
            continue; // the selection cell
        } else if (c.sheet == itemsPosition && c.column == kHeaderColumn &&
                   c.row <= kHeaderLastRow) {
            header = true;
        } else if (c.sheet == itemsPosition && c.row >= kFirstRow && c.column >= kItemIncoming &&
                   c.column <= kItemBalance) {
            summary = true;
        } else if (c.sheet == itemsPosition && c.row >= kFirstRow &&
                   (c.column == kItemCode || c.column == kItemName)) {
            (c.column == kItemCode && filled ? newItems : itemRows).insert(c.row);
        } else {
            cells.insert(quint64(c.sheet) << 40 | quint64(c.row) << 16 | quint64(c.column));
        }
    }
    movementRows.subtract(postings);
    itemRows.subtract(newItems);
    PendingWork work;
    work.postings = int(postings.size());
    work.newItems = int(newItems.size());
    work.others =
        int(movementRows.size() + itemRows.size() + cells.size()) + int(header) + int(summary);
    return work;
}

QString PendingWork::describe() const
{
    QStringList parts;
    if (postings > 0)
        parts << QStringLiteral("الحركات: %1").arg(postings);
    if (newItems > 0)
        parts << QStringLiteral("الأصناف الجديدة: %1").arg(newItems);
    if (others > 0)
        parts << QStringLiteral("تغييرات أخرى: %1").arg(others);
    return parts.join(QStringLiteral("، "));
}
