#pragma once

// Writes total incoming (D), total outgoing (E) and balance (F) into every item row from 2 to
// 120 and into every row below that holds a code, then shows the spreadsheet window.
class StockSession;

namespace SummaryRefresh {
void run(StockSession &session);
} // namespace SummaryRefresh
