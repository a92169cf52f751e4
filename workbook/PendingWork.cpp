#include "workbook/PendingWork.h"

#include "workbook/StockActions.h"
#include "workbook/StockLayout.h"

#include <QStringList>
#include <algorithm>

using namespace StockLayout;

PendingWork PendingWork::of(const std::vector<spreadsheet::recovery::JournalAction> &actions,
                            int itemsPosition)
{
    PendingWork work;
    for (const auto &action : actions) {
        switch (action.kind) {
        case StockActions::Posting:
            ++work.postings;
            break;
        case StockActions::NewItem:
            ++work.newItems;
            break;
        case StockActions::Selection:
            break;
        default: {
            // An untagged change to the selection cell alone (from a journal of an older
            // version) is a selection too.
            const bool selectionOnly =
                std::all_of(action.cells.begin(), action.cells.end(), [&](const auto &c) {
                    return c.sheet == itemsPosition && c.row == kSelectionRow &&
                           c.column == kSelectionColumn;
                });
            work.others += int(!selectionOnly);
            break;
        }
        }
    }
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
