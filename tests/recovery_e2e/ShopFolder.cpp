/*
 * Prepares a test folder holding the stock workbook with the scripted items. It starts from either
 * the starter workbook or a given .xlsx, and saves encrypted at the path and password the folder's
 * settings give. open reads that file directly. look sums up the movements sheet in one string, so
 * two states can be compared as text.
 */
#include "ShopFolder.h"

#include "spreadsheet/xlsx/Package.h"
#include "workbook/StockTables.h"

#include <QFile>
#include <QStringList>

#include "ScriptedMovement.h"
#include "workbook/Settings.h"
#include "workbook/StarterWorkbook.h"
#include "workbook/StockLayout.h"

spreadsheet::Status ShopFolder::create(const QString &folder)
{
    auto book = StarterWorkbook::create();
    spreadsheet::Worksheet *items = book->Worksheets(1);
    // The scripted items fill the rows from the layout's first data row down.
    int row = StockLayout::kFirstRow;
    for (const ScriptedMovement::Item &item : ScriptedMovement::items()) {
        items->setValue(row, StockLayout::kItemCode, spreadsheet::Value::fromTyped(item.code));
        items->setValue(row, StockLayout::kItemName, spreadsheet::Value::fromTyped(item.name));
        ++row;
    }
    // Saved under the folder's settings, so the program started on this folder opens the same
    // file.
    return book->saveAs(workbookPath(folder), password(folder));
}

spreadsheet::Status ShopFolder::createFrom(const QString &folder, const QString &xlsx)
{
    QFile file(xlsx);
    // An unreadable source is reported as FileMissing with its path.
    if (!file.open(QIODevice::ReadOnly))
        return spreadsheet::Status(spreadsheet::ErrorCode::FileMissing, xlsx);
    auto book = spreadsheet::Workbook::fromPackage(file.readAll());
    // A package that does not parse is returned as its own failure status.
    if (!book)
        return book.status();
    spreadsheet::Worksheet *items = book.value()->Worksheets(1);
    // The scripted items go below the workbook's existing items, which are kept.
    int row = StockTables::nextFreeItemRow(*items);
    for (const ScriptedMovement::Item &item : ScriptedMovement::items()) {
        items->setValue(row, StockLayout::kItemCode, spreadsheet::Value::fromTyped(item.code));
        items->setValue(row, StockLayout::kItemName, spreadsheet::Value::fromTyped(item.name));
        ++row;
    }
    return book.value()->saveAs(workbookPath(folder), password(folder));
}

QString ShopFolder::look(const spreadsheet::Workbook &book)
{
    // Worksheets is counted from 1, so this is the second sheet, the movements sheet.
    const spreadsheet::Worksheet &moves = *book.Worksheets(2);
    QStringList parts;
    // 12 rows of 6 cells give 72 parts, each written as value/style/formula.
    for (int row = 1; row <= 12; ++row) {
        for (int column = 1; column <= 6; ++column)
            parts << QStringLiteral("%1/%2/%3")
                         .arg(moves.value(row, column).toText())
                         .arg(moves.style(row, column))
                         .arg(moves.formulaText(row, column));
    }
    // Row formats come only from a workbook that has a package; the list is indexed from 0, so [1]
    // is the same second sheet.
    if (const spreadsheet::xlsx::Package *package = book.package()) {
        for (const auto &f : package->sheets()[1].rowFormats)
            parts << QStringLiteral("row %1 %2").arg(f.row).arg(QString::fromUtf8(f.attributes));
    }
    for (const spreadsheet::Table &t : book.tables())
        parts << QStringLiteral("table %1:%2").arg(t.row1).arg(t.row2);
    // Parts are joined with ';' into one line for the driver's protocol.
    return parts.join(u';');
}

QString ShopFolder::workbookPath(const QString &folder)
{
    // Both come from the same Settings, so the test and the program agree on the file and its key.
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
