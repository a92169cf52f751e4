#pragma once

#include "spreadsheet/book/Workbook.h"

#include <memory>

// A new stock workbook: the items sheet with the header texts and column headings, the
// movements sheet with its headings, both right to left.
namespace StarterWorkbook {
std::unique_ptr<spreadsheet::Workbook> create();
} // namespace StarterWorkbook
