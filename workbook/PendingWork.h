#pragma once

#include "spreadsheet/recovery/JournalFormat.h"

#include <QDateTime>
#include <QString>
#include <vector>

// What unsaved work an earlier run left, in the shop's terms: movements posted, items added,
// header edits, summary refreshes and edits in the spreadsheet window. A selection of the code
// box is no work of the user's and counts for nothing.
struct PendingWork
{
    int postings = 0;
    int newItems = 0;
    int headerEdits = 0;
    int refreshes = 0;
    int sheetEdits = 0; // made in the spreadsheet window
    QDateTime last;     // when the last of them was made, when known

    static PendingWork of(const std::vector<spreadsheet::recovery::JournalAction> &actions,
                          int itemsPosition);
    bool isEmpty() const
    {
        return postings == 0 && newItems == 0 && headerEdits == 0 && refreshes == 0 &&
               sheetEdits == 0;
    }
    // One line for each kind that is not zero, "الحركات المرحلة: 2", then the time of the
    // last change, "آخرها في 2026-12-14 09:30" (the time
    // isolated left to right).
    QString describe() const;
};
