#include "spreadsheet/ui/SaveProgressDialog.h"

#include "spreadsheet/base/ProgressMeter.h"
#include "spreadsheet/book/Workbook.h"
#include "spreadsheet/model/Worksheet.h"

namespace spreadsheet {

namespace {

// Cells, counted roughly: the used area of every sheet.
qint64 sizeOf(const Workbook *book)
{
    qint64 cells = 0;
    for (int i = 1; book && i <= book->worksheetCount(); ++i) {
        const Worksheet *sheet = book->Worksheets(i);
        cells += qint64(sheet->lastRow()) * sheet->lastColumn();
    }
    return cells;
}

} // namespace

SaveProgressDialog::SaveProgressDialog(Workbook *book, QWidget *parent) : m_book(book)
{
    // A workbook of years of movements takes seconds: the dialog comes up before the save
    // starts, since its first steps report seldom.
    m_progress.emplace(QStringLiteral("جارٍ حفظ المصنف…"), parent, ProgressMeter::kEnd,
                       WorkProgress::startFor(sizeOf(book)));
    if (m_book)
        m_book->setSaveProgress([this](int permille) { m_progress->advance(permille); });
}

SaveProgressDialog::~SaveProgressDialog()
{
    if (m_book)
        m_book->setSaveProgress({});
}

} // namespace spreadsheet
