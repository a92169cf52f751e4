#pragma once

#include "spreadsheet/model/CellAddress.h"

// Where the stock data lie in the workbook.
namespace StockLayout {

constexpr int kFirstRow = 2; // row 1 is free for headings
constexpr int kLastRow = spreadsheet::kMaxRows;

// Items sheet: code in B, name in C, the summary figures in D, E, F.
constexpr int kItemCode = 2, kItemName = 3, kItemIncoming = 4, kItemOutgoing = 5, kItemBalance = 6;
// Items sheet rows that the summary refresh writes even when they hold no item.
constexpr int kSummaryFixedLastRow = 120;
// Movements sheet: date, code, name, incoming, outgoing, balance after in A to F.
constexpr int kMoveDate = 1, kMoveCode = 2, kMoveName = 3, kMoveIncoming = 4, kMoveOutgoing = 5,
              kMoveBalance = 6;

inline constexpr char16_t kSelectionCell[] = u"k2";
constexpr int kSelectionRow = 2, kSelectionColumn = 11;
// Items sheet: the title and header texts in A1 to A6.
constexpr int kHeaderColumn = 1, kHeaderLastRow = 6;

// Workbook-level names that mark the two tables, and the cells they refer to. Spreadsheet
// programs keep such names pointing at their sheets when sheets are inserted, moved or renamed.
inline constexpr char16_t kItemsMark[] = u"Makhzan_Items";
inline constexpr char16_t kItemsMarkCells[] = u"$B:$F";
inline constexpr char16_t kMovementsMark[] = u"Makhzan_Movements";
inline constexpr char16_t kMovementsMarkCells[] = u"$A:$F";

} // namespace StockLayout
