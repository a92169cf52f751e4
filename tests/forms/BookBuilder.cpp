/*
 * Builds a workbook in memory with one worksheet per list of cells, names them, fills in each
 * cell's value, and marks the result as saved.
 */
#include "BookBuilder.h"

#include "spreadsheet/model/Worksheet.h"

std::unique_ptr<spreadsheet::Workbook> BookBuilder::make(const QList<SheetCells> &sheets,
                                                         const QStringList &names)
{
    auto book = std::make_unique<spreadsheet::Workbook>();
    for (qsizetype i = 0; i < sheets.size(); ++i) {
        // When too few names are given, sheet i is named by its position, so i = 2 gives "Sheet3".
        const QString name = i < names.size() ? names[i] : QStringLiteral("Sheet%1").arg(i + 1);
        spreadsheet::Worksheet *sheet = book->addWorksheet(name);
        for (const CellEntry &cell : sheets[i])
            sheet->Range(cell.address).setValue(cell.value);
    }
    // Marks the workbook as saved, so a freshly built one has no unsaved changes.
    book->setSaved(true);
    return book;
}
