#pragma once

#include "spreadsheet/base/Error.h"

#include <QPageLayout>
#include <QString>
#include <vector>

class QPagedPaintDevice;
class QPainter;
class QTableView;

namespace spreadsheet {

class Worksheet;

// Puts the used range of a worksheet on pages as its view shows it: the same texts, fonts,
// colours and alignments (the model's roles), the view's column widths and row heights, hidden
// columns and rows left out. The first row, the headings, is repeated at the top of every page;
// the columns are scaled down to the page width when they are wider; a right-to-left sheet runs
// from the right edge; every page carries the sheet's name and "صفحة n من m".
class SheetPrinter
{
public:
    SheetPrinter(const QTableView &view, const Worksheet &sheet);

    // Paints every page on the device (a QPrinter or a QPdfWriter); returns the number of pages.
    int print(QPagedPaintDevice &device) const;
    // Writes the pages to a PDF file, A4 portrait unless told otherwise. Error: SaveFailed.
    [[nodiscard]] Status writePdf(const QString &path,
                                  const QPageLayout &layout = defaultLayout()) const;
    static QPageLayout defaultLayout();

private:
    struct Page
    {
        int firstRow = 0, lastRow = 0;
    };
    std::vector<Page> paginate(double scale, double bodyHeight) const;
    void paintRow(QPainter &painter, int row, double top, double scale, double pageWidth) const;
    double rowHeight(int row) const;

    const QTableView &m_view;
    const Worksheet &m_sheet;
    std::vector<int> m_columns; // shown columns of the used range, 1-based, left to right
    int m_lastRow = 0;
    bool m_rightToLeft = false;
};

} // namespace spreadsheet
