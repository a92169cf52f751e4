#include "ShopFolder.h"

#include "ScriptedMovement.h"
#include "workbook/Settings.h"
#include "workbook/StarterWorkbook.h"
#include "workbook/StockLayout.h"

spreadsheet::Status ShopFolder::create(const QString &folder)
{
    auto book = StarterWorkbook::create();
    spreadsheet::Worksheet *items = book->Worksheets(1);
    int row = StockLayout::kFirstRow;
    for (const ScriptedMovement::Item &item : ScriptedMovement::items()) {
        items->setValue(row, StockLayout::kItemCode, spreadsheet::Value::fromTyped(item.code));
        items->setValue(row, StockLayout::kItemName, spreadsheet::Value::fromTyped(item.name));
        ++row;
    }
    return book->saveAs(workbookPath(folder), password(folder));
}

QString ShopFolder::workbookPath(const QString &folder)
{
    return Settings::workbookPath(folder);
}

QString ShopFolder::password(const QString &folder)
{
    return Settings::password(folder);
}

spreadsheet::Result<std::unique_ptr<spreadsheet::Workbook>> ShopFolder::open(const QString &folder)
{
    return spreadsheet::Workbook::open(workbookPath(folder), password(folder));
}
