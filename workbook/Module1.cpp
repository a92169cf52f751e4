#include "workbook/Module1.h"

#include "workbook/CodeTotals.h"

spreadsheet::Application *Module1::ExcelApp = nullptr;
spreadsheet::Worksheet *Module1::ItemsSheet = nullptr;
spreadsheet::Worksheet *Module1::MovementsSheet = nullptr;
spreadsheet::Global *Module1::ExcelGlobal = nullptr;
std::unique_ptr<spreadsheet::Application> Module1::s_ownedApp;
std::unique_ptr<spreadsheet::Global> Module1::s_global;
std::unique_ptr<CodeTotals> Module1::s_totals;

spreadsheet::Application *Module1::excelApp()
{
    if (!ExcelApp) {
        s_ownedApp = std::make_unique<spreadsheet::Application>();
        useApplication(s_ownedApp.get());
    }
    return ExcelApp;
}

void Module1::useApplication(spreadsheet::Application *app)
{
    ExcelApp = app;
    s_global = std::make_unique<spreadsheet::Global>(app);
    ExcelGlobal = s_global.get();
}

void Module1::bindSheets()
{
    spreadsheet::Workbook *book = excelApp()->ActiveWorkbook();
    if (!book)
        throw spreadsheet::RuntimeError(spreadsheet::ErrorCode::SheetMissing);
    ItemsSheet = book->Worksheets(1);
    MovementsSheet = book->Worksheets(2);
    s_totals.reset();
    s_totals = std::make_unique<CodeTotals>(MovementsSheet);
}

CodeTotals *Module1::totals()
{
    return s_totals.get();
}

void Module1::release()
{
    s_totals.reset();
    ItemsSheet = nullptr;
    MovementsSheet = nullptr;
    ExcelGlobal = nullptr;
    s_global.reset();
    ExcelApp = nullptr;
    s_ownedApp.reset();
}
