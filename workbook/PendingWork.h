#pragma once

#include "spreadsheet/recovery/JournalFormat.h"

#include <QString>
#include <vector>

// What unsaved work an earlier run left, in the shop's terms: movements posted, items added,
// and other changes (a header edit, a summary refresh, edits in the spreadsheet window). A
// selection of the code box is no work of the user's and counts for nothing.
struct PendingWork
{
    int postings = 0;
    int newItems = 0;
    int others = 0;

    static PendingWork of(const std::vector<spreadsheet::recovery::JournalAction> &actions,
                          int itemsPosition);
    bool isEmpty() const { return postings == 0 && newItems == 0 && others == 0; }
    // "الحركات: 2، الأصناف الجديدة: 1", the parts that are not zero.
    QString describe() const;
};
