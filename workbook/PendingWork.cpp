/*
 * Counts the actions of a recovery journal by their StockActions tag into the shop-level totals of
 * PendingWork, and renders those totals as Arabic lines. Tagged selections count for nothing.
 * Untagged actions count as sheet edits unless every one of their cells is the selection cell on
 * the sheet at itemsPosition. describe() leaves out zero counts and adds the time of the last
 * change only when last is valid.
 */
#include "workbook/PendingWork.h"

#include "spreadsheet/base/Error.h"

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
        case StockActions::HeaderEdit:
            ++work.headerEdits;
            break;
        case StockActions::SummaryRefresh:
            ++work.refreshes;
            break;
        // Edit (0) and any tag outside the program's list land here.
        default: {
            // An untagged change to the selection cell alone (from a journal of an older
            // version) is a selection too.
            const bool selectionOnly =
                std::all_of(action.cells.begin(), action.cells.end(), [&](const auto &c) {
                    return c.sheet == itemsPosition && c.row == kSelectionRow &&
                           c.column == kSelectionColumn;
                });
            work.sheetEdits += int(!selectionOnly);
            break;
        }
        }
    }
    return work;
}

QString PendingWork::describe() const
{
    QStringList lines;
    // Skipping zeros keeps the result empty when every count is zero and last is invalid.
    const auto count = [&lines](int n, const char16_t *what) {
        if (n > 0)
            lines << QString::fromUtf16(what) + QStringLiteral(": ") + QString::number(n);
    };
    count(postings, u"الحركات المرحلة");
    count(newItems, u"الأصناف الجديدة");
    count(sheetEdits, u"تعديلات في ملف الاكسيل");
    count(headerEdits, u"تعديل بيانات الرأس");
    count(refreshes, u"تحديث أرصدة الأصناف");
    // Isolated: after Arabic letters its digits are Arabic numbers, between which a hyphen would
    // turn the date around ("15-12-2026").
    if (last.isValid())
        lines << QStringLiteral("آخرها في %1")
                     .arg(spreadsheet::leftToRight(
                         last.toString(QStringLiteral("yyyy-MM-dd HH:mm"))));
    // Kinds appear in a fixed order, with the time line last.
    return lines.join(u'\n');
}
