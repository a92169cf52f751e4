#pragma once

#include "reports/ReportTable.h"
#include "spreadsheet/base/Error.h"

#include <QDateTime>
#include <QPageLayout>

class QPagedPaintDevice;

// Prints a report table: A4 by default, right to left, the columns fitted to the page width, the
// column headings repeated on every page, and on every page the workbook's header texts, the
// report's title and range, the date printed and the page number.
class ReportPrinter
{
public:
    explicit ReportPrinter(const ReportTable &table,
                           QDateTime printed = QDateTime::currentDateTime());

    // Paints every page on the device (a QPrinter or a QPdfWriter); returns the number of pages.
    int print(QPagedPaintDevice &device) const;
    // Writes the pages to a PDF file, put in place whole. Error: SaveFailed.
    [[nodiscard]] spreadsheet::Status writePdf(const QString &path,
                                               const QPageLayout &layout = defaultLayout()) const;
    static QPageLayout defaultLayout();

private:
    const ReportTable &m_table;
    QDateTime m_printed;
};
