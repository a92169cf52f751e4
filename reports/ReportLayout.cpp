/*
 * Works out, once and in the constructor, where every text of a report goes on pages of one size.
 * measure() sizes the columns and decides whether the codes and figures fit the width. fill()
 * turns each table row into cells with their painted lines and a height. placeTop() wraps the
 * page-top texts and sums their height, and paginate() splits the rows into pages below that top.
 * The later steps read m_widths and m_top, so this order matters. The rest run only when measure()
 * sets m_fits; otherwise the layout has no rows or pages.
 */
#include "reports/ReportLayout.h"

#include <QGuiApplication>
#include <QPaintDevice>
#include <algorithm>
#include <numeric>

namespace {

// The application's font at a given size. The four fonts differ only in size and weight, and their
// metrics are taken against the device, so every width and height is in the device's units.
QFont sized(double points, bool bold)
{
    QFont font = QGuiApplication::font();
    font.setPointSizeF(points);
    font.setBold(bold);
    return font;
}

// Heading and total rows carry a label that may spread over the empty cells after it; the other
// kinds keep one cell per column.
bool isLabelRow(ReportTable::RowKind kind)
{
    return kind == ReportTable::RowKind::Heading || kind == ReportTable::RowKind::Total;
}

// A row may hold fewer cells than the table has columns; a missing cell reads as empty.
QString cellText(const ReportTable::Row &row, int column)
{
    return column < row.cells.size() ? ReportTable::displayText(row.cells[column]) : QString();
}

} // namespace

// Members are initialised in their order in the header: metrics after their fonts, then m_pad and
// m_lineHeight from the metrics. The padding on each side of a cell is one average body character.
// The line height is the taller of body and bold, so every row kind shares one pitch.
ReportLayout::ReportLayout(const ReportTable &table, const QString &printed,
                           const QPaintDevice &device, QSizeF page, double pointSize)
    : m_body(sized(pointSize, false)), m_bold(sized(pointSize, true)),
      m_title(sized(pointSize * 1.4, true)), m_smallFont(sized(pointSize * 0.8, false)),
      m_bodyMetrics(m_body, &device), m_boldMetrics(m_bold, &device),
      m_titleMetrics(m_title, &device), m_small(m_smallFont, &device), m_page(page),
      m_pointSize(pointSize), m_pad(m_bodyMetrics.averageCharWidth()),
      m_lineHeight(std::max(m_bodyMetrics.height(), m_boldMetrics.height())),
      m_nameColumn(nameColumn(table))
{
    measure(table);
    // Widths that do not fit were never stretched to the page, so filling and paginating with them
    // would place cells wrongly.
    if (!m_fits)
        return;
    fill(table);
    placeTop(table, printed);
    paginate();
}

// The first column whose heading contains the fixed word is taken as the names' column. With none,
// -1 makes measure() share the width among all columns.
int ReportLayout::nameColumn(const ReportTable &table)
{
    // "اسم الصنف" in the stock report, "الاسم" in the journal
    for (int c = 0; c < table.columns.size(); ++c) {
        if (table.columns[c].contains(QStringLiteral("اسم")))
            return c;
    }
    return -1;
}

// Words are laid greedily: each joins the current line while the line with it still fits, else it
// starts the next line. simplified() collapses whitespace, so an empty or blank text gives no
// lines.
QStringList ReportLayout::wrap(const QString &text, const QFontMetricsF &metrics, double width,
                               int maxLines)
{
    QStringList lines;
    QString line;
    for (const QString &word : text.simplified().split(u' ', Qt::SkipEmptyParts)) {
        if (line.isEmpty()) {
            line = word;
        } else if (metrics.horizontalAdvance(line + u' ' + word) <= width) {
            line += u' ' + word;
        } else {
            lines << line;
            line = word;
        }
    }
    if (!line.isEmpty())
        lines << line;
    // With maxLines 3 and five lines, the first two are kept and lines three to five are joined
    // into one. The elision pass below then cuts that line to the width with an ellipsis.
    if (maxLines > 0 && lines.size() > maxLines) {
        const QString rest = lines.mid(maxLines - 1).join(u' ');
        lines = lines.mid(0, maxLines - 1);
        // what is left is wider than one line, so it ends in an ellipsis
        lines << rest;
    }
    // A single word wider than the width passes the greedy step whole, so every line is checked
    // here, not only the joined last one.
    for (QString &l : lines) {
        if (metrics.horizontalAdvance(l) > width)
            l = metrics.elidedText(l, Qt::ElideRight, width);
    }
    return lines;
}

// Columns run leftwards from the page's right edge. With widths 100 and 50 on a 400-wide page,
// right(1) is 300. Indexes past the last width subtract nothing more.
double ReportLayout::right(int column) const
{
    double x = m_page.width();
    for (int c = 0; c < column && c < int(m_widths.size()); ++c)
        x -= m_widths[size_t(c)];
    return x;
}

// In the same example, left(1) is 300 - 50 = 250, and left(0, 2) is 400 - 150 = 250.
double ReportLayout::left(int column, int span) const
{
    double x = right(column);
    for (int c = column; c < column + span && c < int(m_widths.size()); ++c)
        x -= m_widths[size_t(c)];
    return x;
}

void ReportLayout::measure(const ReportTable &table)
{
    // What each column needs so that its headings, codes and figures stand whole: the widest of
    // them, in the font each is painted in, with a margin on each side.
    const int columns = int(table.columns.size());
    std::vector<double> need(size_t(columns), 0);
    const auto whole = [&](int c, double advance) {
        need[size_t(c)] = std::max(need[size_t(c)], advance + 2 * m_pad);
    };
    for (int c = 0; c < columns; ++c)
        whole(c, m_boldMetrics.horizontalAdvance(table.columns[c]));
    for (const ReportTable::Row &row : table.rows) {
        const QFontMetricsF &metrics =
            row.kind == ReportTable::RowKind::Line ? m_bodyMetrics : m_boldMetrics;
        for (int c = 0; c < columns; ++c) {
            const QString text = cellText(row, c);
            if (text.isEmpty())
                continue;
            // Label rows are measured word by word, since fill() lets them wrap and span. For
            // other rows the names' column is skipped, because its text wraps in whatever width is
            // left.
            if (isLabelRow(row.kind)) {
                // a label wraps between its words, each of them whole in its first column
                for (const QString &word : text.simplified().split(u' ', Qt::SkipEmptyParts))
                    whole(c, metrics.horizontalAdvance(word));
            } else if (c != m_nameColumn) {
                whole(c, metrics.horizontalAdvance(text));
            }
        }
    }

    // The names take what is left, at least a few words' width; without names, the columns
    // share what is left in their proportions.
    const double width = m_page.width();
    m_widths = need;
    // The names' column is at least ten average characters wide. For example, other columns
    // summing 300, a name need of 80 and a 500 page fit, and the name column becomes 200. When
    // they do not fit, m_fits is false and the widths stay as measured.
    if (m_nameColumn >= 0 && m_nameColumn < columns) {
        double &name = m_widths[size_t(m_nameColumn)];
        name = std::max(name, m_bodyMetrics.averageCharWidth() * 10 + 2 * m_pad);
        const double others =
            std::accumulate(need.begin(), need.end(), 0.0) - need[size_t(m_nameColumn)];
        m_fits = others + name <= width;
        if (m_fits)
            name = width - others;
    } else {
        // Each width scales by width / total, so needs of 100 and 300 on a 600 page become 150 and
        // 450. A zero total, as with no columns, is not divided by.
        const double total = std::accumulate(need.begin(), need.end(), 0.0);
        m_fits = total <= width;
        if (m_fits && total > 0) {
            for (double &w : m_widths)
                w *= width / total;
        }
    }
}

void ReportLayout::fill(const ReportTable &table)
{
    const int columns = int(table.columns.size());
    m_headings.kind = ReportTable::RowKind::Heading;
    // The heading row is one line tall plus half a line of space.
    m_headings.height = m_lineHeight * 1.5;
    for (int c = 0; c < columns; ++c)
        m_headings.cells.push_back({c, 1, {table.columns[c]}});

    m_rows.reserve(table.rows.size());
    for (const ReportTable::Row &row : table.rows) {
        Row out;
        out.kind = row.kind;
        const QFontMetricsF &metrics =
            row.kind == ReportTable::RowKind::Line ? m_bodyMetrics : m_boldMetrics;
        qsizetype lines = 1;
        // c advances by the cell's span, so columns merged into a label are not emitted again. A
        // label takes in the empty cells after it up to the next non-empty one or the last column.
        for (int c = 0; c < columns;) {
            Cell cell{c, 1, {}};
            const QString text = cellText(row, c);
            if (!text.isEmpty()) {
                if (isLabelRow(row.kind)) {
                    while (c + cell.span < columns && cellText(row, c + cell.span).isEmpty())
                        ++cell.span;
                    cell.lines = wrap(text, metrics, right(c) - left(c, cell.span) - 2 * m_pad, 0);
                } else if (c == m_nameColumn) {
                    cell.lines = wrap(text, metrics, m_widths[size_t(c)] - 2 * m_pad, 3);
                } else {
                    cell.lines = {text};
                }
            }
            // lines starts at 1, so an all-empty row still has one line. A name wrapped to three
            // lines gives a height of 3.5 line heights.
            lines = std::max(lines, cell.lines.size());
            c += cell.span;
            out.cells.push_back(std::move(cell));
        }
        out.height = m_lineHeight * (double(lines) + 0.5);
        m_rows.push_back(std::move(out));
    }
}

// m_top is the height above the column headings. The printer places the range line by counting
// back from it, so this sum must match what is painted. When range and date do not fit one line
// with four characters between them, a second range line is counted. The 0.2 title heights are the
// gap before the range.
void ReportLayout::placeTop(const ReportTable &table, const QString &printed)
{
    const double width = m_page.width();
    for (const QString &line : table.header)
        m_headerLines << wrap(line, m_small, width, 0);
    m_titleLines = wrap(table.title, m_titleMetrics, width, 0);
    m_rangeBesideDate = m_small.horizontalAdvance(ReportTable::displayText(table.range)) +
                            m_small.horizontalAdvance(printed) + 4 * m_small.averageCharWidth() <=
                        width;
    m_top = m_headerLines.size() * headerLineHeight() + m_titleLines.size() * titleLineHeight() +
            m_titleMetrics.height() * 0.2 + (m_rangeBesideDate ? 1 : 2) * rangeLineHeight();
}

void ReportLayout::paginate()
{
    // Room for rows: the page less its top, the footer and the column headings repeated on every
    // page.
    const double room = m_page.height() - m_top - footer() - m_headings.height;
    Page page;
    double y = 0;
    for (int r = 0; r < int(m_rows.size()); ++r) {
        const double height = m_rows[size_t(r)].height;
        if (height > room) {
            m_fits = false; // a row taller than a page could only be cut
            return;
        }
        // A page is closed only once it holds a row, so no page is empty. With room 100 and rows
        // of 40, 40 and 40, the pages are rows [0,2) and [2,3).
        if (y + height > room && page.end > page.first) {
            m_pages.push_back(page);
            page = {r, r};
            y = 0;
        }
        y += height;
        page.end = r + 1;
    }
    // The last page is pushed even with no rows, so an empty table still prints one page of
    // headings.
    m_pages.push_back(page);
}
