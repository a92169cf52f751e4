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
class Module1
{
public:
    static spreadsheet::Application *ExcelApp;
    static spreadsheet::Worksheet *ItemsSheet;
    static spreadsheet::Worksheet *MovementsSheet;
    static spreadsheet::Global *ExcelGlobal;

    // ExcelApp, created on first use, as the automation object is.
    static spreadsheet::Application *excelApp();
    // Binds ItemsSheet and MovementsSheet to the two tables of the active workbook: by their
    // marks, else worksheets 1 and 2 (StockTables::locate); throws RuntimeError(SheetMissing)
    // when an unmarked workbook has fewer than two worksheets.
    static void bindSheets();
    // Uses an application made elsewhere (tests); the module does not own it.
    static void useApplication(spreadsheet::Application *app);
    // The running totals by code of the movements sheet; made by bindSheets().
    static CodeTotals *totals();
    // The one-writer lock of the workbook file, taken before it is opened, and the recovery
    // journal of the open workbook; both held until release().
    static void keepLock(std::unique_ptr<spreadsheet::recovery::WorkbookLock> lock);
    static void keepJournal(std::unique_ptr<spreadsheet::recovery::RecoveryJournal> journal);
    static spreadsheet::recovery::RecoveryJournal *journal();
    // Releases every handle (and the application when the module made it).
    static void release();

private:
    static std::unique_ptr<spreadsheet::Application> s_ownedApp;
    static std::unique_ptr<spreadsheet::Global> s_global;
    static std::unique_ptr<CodeTotals> s_totals;
    static std::unique_ptr<spreadsheet::recovery::RecoveryJournal> s_journal;
    static std::unique_ptr<spreadsheet::recovery::WorkbookLock> s_lock;
};
