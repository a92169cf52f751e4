#pragma once

#include "reports/ReportTable.h"

#include <QFont>
#include <QFontMetricsF>
#include <QSizeF>
#include <QStringList>
#include <vector>

class QPaintDevice;

// Where a report's texts go on pages of one size, at one type size, measured in the fonts of the
// device at its resolution. Every column is as wide as its widest heading, code or figure, which
// stay whole on one line; the names' column takes the rest of the width, its names wrapped and,
// past three lines, shortened with an ellipsis; the label of a total or heading row spreads over
// the empty cells after it and wraps between its words. The table fills the page's width. When
// the codes and figures cannot all stand whole in the width, the layout does not fit (fits()).
// The title, the header texts and the range wrap on the page rather than run off it.
class ReportLayout
{
public:
    struct Cell
    {
        int column = 0;
        int span = 1;      // columns taken, from `column` towards the page's left
        QStringList lines; // as painted, one entry a line
    };
    struct Row
    {
        std::vector<Cell> cells;
        ReportTable::RowKind kind = ReportTable::RowKind::Line;
        double height = 0;
    };
    struct Page
    {
        int first = 0; // the rows [first, end)
        int end = 0;
    };

    // `printed` is the line that dates the pages.
    ReportLayout(const ReportTable &table, const QString &printed, const QPaintDevice &device,
                 QSizeF page, double pointSize);

    bool fits() const { return m_fits; }
    double pointSize() const { return m_pointSize; }
    QSizeF page() const { return m_page; }

    // The widths of the columns, first column at the page's right.
    const std::vector<double> &widths() const { return m_widths; }
    // The left and right edges of a run of columns.
    double left(int column, int span = 1) const;
    double right(int column) const;
    double padding() const { return m_pad; }

    const Row &headings() const { return m_headings; }
    const std::vector<Row> &rows() const { return m_rows; }
    const std::vector<Page> &pages() const { return m_pages; }

    // The page's top: header texts, title and range (with the date printed beside it when both
    // fit one line, under it otherwise), each entry a line.
    const QStringList &headerLines() const { return m_headerLines; }
    const QStringList &titleLines() const { return m_titleLines; }
    bool rangeBesideDate() const { return m_rangeBesideDate; }
    double headerLineHeight() const { return m_small.height() * 1.2; }
    double titleLineHeight() const { return m_titleMetrics.height() * 1.2; }
    double rangeLineHeight() const { return m_small.height() * 1.6; }
    double lineHeight() const { return m_lineHeight; }
    double top() const { return m_top; }
    double footer() const { return m_small.height() * 2; }

    const QFont &bodyFont() const { return m_body; }
    const QFont &boldFont() const { return m_bold; }
    const QFont &titleFont() const { return m_title; }
    const QFont &smallFont() const { return m_smallFont; }
    const QFont &font(ReportTable::RowKind kind) const
    {
        return kind == ReportTable::RowKind::Line ? m_body : m_bold;
    }

    // The column of the items' names, the one that gives when the page is narrow; -1: none.
    static int nameColumn(const ReportTable &table);
    // The words of a text laid in lines no wider than `width`; a word wider than that is
    // shortened. Past `maxLines` (0: no limit), the last line ends with an ellipsis.
    static QStringList wrap(const QString &text, const QFontMetricsF &metrics, double width,
                            int maxLines = 0);

private:
    void measure(const ReportTable &table);
    void fill(const ReportTable &table);
    void placeTop(const ReportTable &table, const QString &printed);
    void paginate();

    QFont m_body, m_bold, m_title, m_smallFont;
    QFontMetricsF m_bodyMetrics, m_boldMetrics, m_titleMetrics, m_small;
    QSizeF m_page;
    double m_pointSize;
    double m_pad;
    double m_lineHeight;
    int m_nameColumn;
    bool m_fits = false;
    std::vector<double> m_widths;
    Row m_headings;
    std::vector<Row> m_rows;
    std::vector<Page> m_pages;
    QStringList m_headerLines, m_titleLines;
    bool m_rangeBesideDate = true;
    double m_top = 0;
};
