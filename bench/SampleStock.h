#pragma once

#include "spreadsheet/book/Workbook.h"

#include <memory>

// A stock workbook filled with made-up items and movements, for benchmarks and tests: codes
// 1001.. as numbers (every tenth as text), a few names with an ampersand, dates as texts,
// quantities as numbers.
namespace SampleStock {
std::unique_ptr<spreadsheet::Workbook> create(int items, int movements, unsigned seed = 1);
// Beside each item (column H) the sum of its incoming movements as a formula over the whole
// movement columns, =SUMIF('<movements>'!B:B,B2,'<movements>'!D:D), and their total under them.
void addItemSums(spreadsheet::Workbook &book, int items);
// The balance column of the movements (F) as one shared formula, the way a spreadsheet program
// stores a filled column: a running balance =F2+D3-E3 down the rows (each row reads the one above),
// or, `independent`, =D3-E3 (no row reads another). The cached values are left as they are.
void addBalanceFormulas(spreadsheet::Workbook &book, int movements, bool independent);
// Every `every`th movement holds its number code as a text ("1001"), as a cell formatted as text
// or a script that read a CSV file leaves it: such a code matches cells of both kinds.
void addTextCodes(spreadsheet::Workbook &book, int every);
} // namespace SampleStock
