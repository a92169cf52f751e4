/*
 * Paints a ReportTable on a paged device. print() tries layouts from the caller's orientation at
 * 10 points down to landscape at 6 points and keeps the first that fits. It then paints each page:
 * header texts, title, range and date, repeated column headings, that page's rows and a page
 * number. writePdf() runs print() into an in-memory PDF and only then saves the bytes, so a
 * refused layout writes no file. The table is held by reference and must outlive the printer.
 */
#include "reports/ReportPrinter.h"

#include "reports/ReportLayout.h"
#include "spreadsheet/io/AtomicFile.h"

#include <QBuffer>
#include <QPainter>
#include <QPdfWriter>
#include <optional>

namespace {

// Colours of the grid lines, of heading and total rows, and the ink of negative rows.
const QColor kGrid(170, 170, 170);
const QColor kHeadingFill(235, 235, 235);
const QColor kTotalFill(220, 232, 245);
const QColor kNegative(190, 0, 0);

struct Attempt
{
    QPageLayout::Orientation orientation;
    double points;
};

// The page as the user set it, at 10 then 9 points; then landscape, from 10 down to 6 points.
std::vector<Attempt> attempts(QPageLayout::Orientation chosen)
{
    // A portrait choice gives portrait 10 and 9, then landscape 10, 9, 8, 7 and 6. A landscape
    // choice gives landscape 10, 9, 8, 7 and 6, with no size tried twice.
    std::vector<Attempt> out{{chosen, 10}, {chosen, 9}};
    if (chosen == QPageLayout::Portrait)
        out.insert(out.end(), {{QPageLayout::Landscape, 10}, {QPageLayout::Landscape, 9}});
    for (const double points : {8.0, 7.0, 6.0})
        out.push_back({QPageLayout::Landscape, points});
    return out;
}

} // namespace

ReportPrinter::ReportPrinter(const ReportTable &table, QDateTime printed)
    : m_table(table), m_printed(std::move(printed))
{
}

QPageLayout ReportPrinter::defaultLayout()
{
    // A4 portrait with 12 mm margins on every side.
    return QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(12, 12, 12, 12),
                       QPageLayout::Millimeter);
}

QString ReportPrinter::tooWide()
{
    // The detail of the error print() returns when no attempt fits.
    return QStringLiteral("أكواد التقرير وأرقامه لا تتسع لعرض الصفحة حتى بالعرض وبخط 6 نقاط");
}

spreadsheet::Result<int> ReportPrinter::print(QPagedPaintDevice &device) const
{
    // the date and time kept in their order on a right-to-left line
    const QString printed =
        QStringLiteral("طبع في %1")
            .arg(spreadsheet::leftToRight(m_printed.toString(u"yyyy-MM-dd hh:mm")));
    // Remembered so the device can be given back its orientation when every attempt fails.
    const QPageLayout::Orientation chosen = device.pageLayout().orientation();
    std::optional<ReportLayout> found;
    for (const Attempt &a : attempts(chosen)) {
        // Set before measuring, since the device's width and height depend on its orientation.
        device.setPageOrientation(a.orientation);
        ReportLayout layout(m_table, printed, device, QSizeF(device.width(), device.height()),
                            a.points);
        // The first layout that fits is kept, and no smaller size is tried after it.
        if (layout.fits()) {
            found.emplace(std::move(layout));
            break;
        }
    }
    if (!found) {
        // On failure nothing has been painted and the device is left as the caller set it.
        device.setPageOrientation(chosen);
        return spreadsheet::Error{spreadsheet::ErrorCode::SaveFailed, tooWide()};
    }
    const ReportLayout &layout = *found;

    QPainter painter(&device);
    if (!painter.isActive())
        return spreadsheet::Error{spreadsheet::ErrorCode::SaveFailed};
    painter.setLayoutDirection(Qt::RightToLeft);
    const double pageWidth = layout.page().width(), pageHeight = layout.page().height();
    const double pad = layout.padding(), lineHeight = layout.lineHeight();

    const auto paintRow = [&](const ReportLayout::Row &row, double y) {
        QColor fill, ink = Qt::black;
        switch (row.kind) {
        case ReportTable::RowKind::Line:
            break;
        case ReportTable::RowKind::Heading:
            fill = kHeadingFill;
            break;
        case ReportTable::RowKind::Total:
            fill = kTotalFill;
            break;
        case ReportTable::RowKind::Negative:
            ink = kNegative;
            break;
        }
        painter.setFont(layout.font(row.kind));
        for (const ReportLayout::Cell &cell : row.cells) {
            const double left = layout.left(cell.column, cell.span);
            const QRectF box(left, y, layout.right(cell.column) - left, row.height);
            if (fill.isValid())
                painter.fillRect(box, fill);
            // A zero-width pen draws a cosmetic line one device pixel wide at any resolution.
            painter.setPen(QPen(kGrid, 0));
            painter.drawRect(box);
            painter.setPen(ink);
            // a cell's lines in the middle of its row, each from the cell's right margin; the
            // layout made the cell wide enough, so nothing is clipped
            double lineTop = y + (row.height - double(cell.lines.size()) * lineHeight) / 2;
            for (const QString &line : cell.lines) {
                // AlignAbsolute keeps AlignRight at the right edge despite the painter's
                // right-to-left direction, so each line starts at the cell's right margin.
                painter.drawText(
                    QRectF(box.left() + pad, lineTop, box.width() - 2 * pad, lineHeight),
                    Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter | Qt::TextSingleLine |
                        Qt::TextDontClip,
                    line);
                lineTop += lineHeight;
            }
        }
    };
    // Paints lines centred across the page and moves the caller's y down by one line height for
    // each.
    const auto paintLines = [&](const QStringList &lines, const QFont &font, double height,
                                double &y) {
        painter.setFont(font);
        for (const QString &line : lines) {
            painter.drawText(QRectF(0, y, pageWidth, height),
                             Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextSingleLine, line);
            y += height;
        }
    };

    const auto &pages = layout.pages();
    const int count = int(pages.size());
    for (int p = 0; p < count; ++p) {
        // The device starts on its first page, so a new page is asked for only before the second
        // and later ones.
        if (p > 0)
            device.newPage();
        double y = 0;
        painter.setPen(Qt::black);
        paintLines(layout.headerLines(), layout.smallFont(), layout.headerLineHeight(), y);
        paintLines(layout.titleLines(), layout.titleFont(), layout.titleLineHeight(), y);
        // Counting back one or two range lines from top() mirrors placeTop(), so the range and
        // date sit directly above the column headings.
        y = layout.top() - (layout.rangeBesideDate() ? 1 : 2) * layout.rangeLineHeight();
        const QRectF rangeLine(0, y, pageWidth, layout.rangeLineHeight());
        const int flags = Qt::AlignAbsolute | Qt::AlignVCenter | Qt::TextSingleLine;
        painter.setFont(layout.smallFont());
        painter.drawText(rangeLine, Qt::AlignRight | flags,
                         ReportTable::displayText(m_table.range));
        // The date shares the range's line at the left, or takes the line under it at the right.
        painter.drawText(
            layout.rangeBesideDate() ? rangeLine
                                     : rangeLine.translated(0, layout.rangeLineHeight()),
            (layout.rangeBesideDate() ? Qt::AlignLeft : Qt::AlignRight) | flags, printed);
        y = layout.top();
        paintRow(layout.headings(), y);
        y += layout.headings().height;
        // Only this page's rows [first, end) are painted, under the headings.
        for (int r = pages[size_t(p)].first; r < pages[size_t(p)].end; ++r) {
            paintRow(layout.rows()[size_t(r)], y);
            y += layout.rows()[size_t(r)].height;
        }
        painter.setFont(layout.smallFont());
        painter.setPen(Qt::black);
        // The page number, as page p of count, centred in the footer band at the page's bottom.
        painter.drawText(QRectF(0, pageHeight - layout.footer(), pageWidth, layout.footer()),
                         Qt::AlignCenter | Qt::TextSingleLine,
                         QStringLiteral("صفحة %1 من %2").arg(p + 1).arg(count));
    }
    return count;
}

spreadsheet::Status ReportPrinter::writePdf(const QString &path, const QPageLayout &layout) const
{
    // The PDF is built in memory first, so the file on disk is replaced only when printing
    // succeeded.
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        // The writer lives in its own block, so it is gone before the buffer's bytes are taken.
        QPdfWriter writer(&buffer);
        writer.setResolution(300);
        writer.setPageLayout(layout);
        writer.setTitle(m_table.title);
        writer.setCreator(QStringLiteral("Makhzan"));
        if (auto pages = print(writer); !pages) {
            spreadsheet::Error error = pages.error();
            // A layout or painter error without a detail gets the file's path as its detail.
            if (error.detail.isEmpty())
                error.detail = path;
            return error;
        }
    }
    return spreadsheet::io::saveAtomically(
        path, buffer.data(), [](const QByteArray &written) -> spreadsheet::Status {
            // The read-back check accepts any content that starts with the PDF header.
            if (!written.startsWith("%PDF"))
                return spreadsheet::Error{spreadsheet::ErrorCode::SaveFailed,
                                          QStringLiteral("written back differs")};
            return {};
        });
}
