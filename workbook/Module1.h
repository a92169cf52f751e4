#pragma once

#include "spreadsheet/Application.h"
#include "spreadsheet/Worksheet.h"

#include <memory>

class CodeTotals;
namespace spreadsheet::recovery {
class RecoveryJournal;
class WorkbookLock;
} // namespace spreadsheet::recovery

// The handles shared by the whole program: the spreadsheet component, the items sheet, the
// movements sheet and the global object that gives the active workbook and the rows of a
// worksheet.
namespace Module1 {
extern spreadsheet::Application *ExcelApp;
extern spreadsheet::Worksheet *ItemsSheet;
extern spreadsheet::Worksheet *MovementsSheet;
extern spreadsheet::Global *ExcelGlobal;

// ExcelApp, created on first use, as the automation object is.
spreadsheet::Application *excelApp();
// Binds ItemsSheet and MovementsSheet to the two tables of the active workbook: by their
// marks, else worksheets 1 and 2 (StockTables::locate); throws RuntimeError(SheetMissing)
// when an unmarked workbook has fewer than two worksheets.
void bindSheets();
// Uses an application made elsewhere (tests); the module does not own it.
void useApplication(spreadsheet::Application *app);
// The running totals by code of the movements sheet; made by bindSheets().
CodeTotals *totals();
// The one-writer lock of the workbook file, taken before it is opened, and the recovery
// journal of the open workbook; both held until release().
void keepLock(std::unique_ptr<spreadsheet::recovery::WorkbookLock> lock);
void keepJournal(std::unique_ptr<spreadsheet::recovery::RecoveryJournal> journal);
// Releases every handle (and the application when the module made it).
void release();
} // namespace Module1
