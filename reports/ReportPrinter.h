#pragma once

#include "reports/ReportTable.h"
#include "spreadsheet/base/Error.h"

#include <QDateTime>
#include <QPageLayout>

class QPagedPaintDevice;

// Prints a report table: A4 by default, right to left, laid out by ReportLayout (every code and
// figure whole in a column measured for it, the names wrapped in what is left of the width),
// the column headings repeated on every page, and on every page the workbook's header texts, the
// report's title and range, the date printed and the page number. When the columns do not fit
// the page at 10 points, the type steps down to 9, then the page turns landscape and the type
// steps down to 6 points; a report wider than that is refused rather than cut.
class ReportPrinter
{
public:
    explicit ReportPrinter(const ReportTable &table,
                           QDateTime printed = QDateTime::currentDateTime());

    // Paints every page on the device (a QPrinter or a QPdfWriter), turning its pages landscape
    // when the report needs it; returns the number of pages. Error: SaveFailed, with tooWide()
    // when no layout holds every figure whole (nothing is painted then).
    [[nodiscard]] spreadsheet::Result<int> print(QPagedPaintDevice &device) const;
    // Writes the pages to a PDF file, put in place whole. Error: SaveFailed.
    [[nodiscard]] spreadsheet::Status writePdf(const QString &path,
                                               const QPageLayout &layout = defaultLayout()) const;
    static QPageLayout defaultLayout();
    // Why a report was not printed: its codes and figures do not fit across the page.
    static QString tooWide();

private:
    const ReportTable &m_table;
    QDateTime m_printed;
};
