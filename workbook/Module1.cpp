/*
 * Holds the program's shared spreadsheet handles: the application, its global object and the two
 * stock sheets, along with the running totals, lock and journal that must live as long as they do.
 * excelApp() makes and owns an application only when none was given through useApplication().
 * bindSheets() needs an active workbook and rebuilds the totals over the movements sheet on every
 * call. release() drops everything so that users go before what they use, and the lock goes last.
 */
#include "workbook/Module1.h"

#include "spreadsheet/recovery/RecoveryJournal.h"
#include "spreadsheet/recovery/WorkbookLock.h"
#include "workbook/CodeTotals.h"
#include "workbook/StockTables.h"

spreadsheet::Application *Module1::ExcelApp = nullptr;
spreadsheet::Worksheet *Module1::ItemsSheet = nullptr;
spreadsheet::Worksheet *Module1::MovementsSheet = nullptr;
spreadsheet::Global *Module1::ExcelGlobal = nullptr;

namespace {
// What the module owns; only its functions reach it.
std::unique_ptr<spreadsheet::Application> s_ownedApp;
std::unique_ptr<spreadsheet::Global> s_global;
std::unique_ptr<CodeTotals> s_totals;
std::unique_ptr<spreadsheet::recovery::RecoveryJournal> s_journal;
std::unique_ptr<spreadsheet::recovery::WorkbookLock> s_lock;
} // namespace

spreadsheet::Application *Module1::excelApp()
{
    if (!ExcelApp) {
        // Ownership stays in s_ownedApp and ExcelApp only points at it, so release() must clear
        // both.
        s_ownedApp = std::make_unique<spreadsheet::Application>();
        useApplication(s_ownedApp.get());
    }
    return ExcelApp;
}

void Module1::useApplication(spreadsheet::Application *app)
{
    ExcelApp = app;
    // Each call builds a new Global for the application given and replaces the earlier one, so
    // ExcelGlobal follows the last application set.
    s_global = std::make_unique<spreadsheet::Global>(app);
    ExcelGlobal = s_global.get();
}

void Module1::bindSheets()
{
    spreadsheet::Workbook *book = excelApp()->ActiveWorkbook();
    if (!book)
        throw spreadsheet::RuntimeError(spreadsheet::ErrorCode::SheetMissing);
    const StockTables::Sheets tables = StockTables::locate(*book);
    ItemsSheet = tables.items;
    MovementsSheet = tables.movements;
    // The old totals are destroyed before the new ones are built, so two sets never exist over the
    // sheets at once.
    s_totals.reset();
    s_totals = std::make_unique<CodeTotals>(MovementsSheet);
}

CodeTotals *Module1::totals()
{
    return s_totals.get();
}

void Module1::keepLock(std::unique_ptr<spreadsheet::recovery::WorkbookLock> lock)
{
    s_lock = std::move(lock);
}

void Module1::keepJournal(std::unique_ptr<spreadsheet::recovery::RecoveryJournal> journal)
{
    s_journal = std::move(journal);
}

void Module1::release()
{
    // The totals and the journal go before the sheet pointers and the application they read from.
    s_totals.reset();
    s_journal.reset();
    ItemsSheet = nullptr;
    MovementsSheet = nullptr;
    ExcelGlobal = nullptr;
    s_global.reset();
    ExcelApp = nullptr;
    s_ownedApp.reset();
    // Last: the file stays ours until every handle on it is gone.
    s_lock.reset();
}
