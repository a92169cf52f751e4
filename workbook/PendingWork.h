#pragma once

#include "spreadsheet/recovery/JournalEntry.h"

#include <QString>
#include <vector>

// What unsaved changes left by an earlier run amount to in the shop's terms: movements posted,
// items added, and other changes (a header edit, a summary refresh, edits in the spreadsheet
// window). Writes of the selection cell are no work of the user's and count for nothing.
struct PendingWork
{
    int postings = 0;
    int newItems = 0;
    int others = 0;

    // Counts the changes, given where the items and movements sheets stand in the workbook.
    static PendingWork of(const std::vector<spreadsheet::recovery::JournalEntry> &changes,
                          int itemsPosition, int movementsPosition);
    bool isEmpty() const { return postings == 0 && newItems == 0 && others == 0; }
    // "الحركات: 2، الأصناف الجديدة: 1", the parts that are not zero.
    QString describe() const;
};
