/*
 * Lays a worksheet's used range onto a paged device the way its QTableView shows it. The
 * constructor fixes the shown columns and the last row once. print works out a single scale from
 * view pixels to device units and asks paginate to split the body rows into pages that fit between
 * a top band, the repeated heading row and a bottom band. It then paints each page with paintRow.
 * writePdf runs print into an in-memory QPdfWriter and passes the bytes to an atomic save. The
 * printer holds references to the view and the sheet, so both must outlive it.
 */
#include "spreadsheet/ui/SheetPrinter.h"

#include "spreadsheet/base/ProducerName.h"
#include "spreadsheet/io/AtomicFile.h"
#include "spreadsheet/model/Worksheet.h"

#include <QBuffer>
#include <QHeaderView>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTableView>
#include <algorithm>

namespace spreadsheet {

namespace {

// The page's own texts (sheet name, page numbers), in points.
constexpr double kMarginTextPoints = 8;
const QColor kGrid(190, 190, 190);

// The model's alignment as absolute sides: a plain left or right means the reading side's, as
// the view mirrors it in a right-to-left sheet.
int absoluteAlignment(int alignment, bool rightToLeft)
{
    // An alignment of 0, which is what toInt gives for an unset role, becomes left and vertically
    // centred before mirroring, so in a right-to-left sheet such text lands on the right.
    if (alignment == 0)
        alignment = Qt::AlignLeft | Qt::AlignVCenter;
    // Centred text has neither side bit and passes through unchanged, as does an alignment already
    // marked absolute.
    if (!(alignment & Qt::AlignAbsolute) && rightToLeft) {
        const int horizontal = alignment & Qt::AlignHorizontal_Mask;
        if (horizontal & Qt::AlignLeft)
            alignment = (alignment & ~Qt::AlignLeft) | Qt::AlignRight;
        else if (horizontal & Qt::AlignRight)
            alignment = (alignment & ~Qt::AlignRight) | Qt::AlignLeft;
    }
    if (!(alignment & Qt::AlignVertical_Mask))
        alignment |= Qt::AlignVCenter;
    // AlignAbsolute stops the painter from mirroring the sides again, since paintRow sets its
    // layout direction from each text.
    return alignment | Qt::AlignAbsolute;
}

} // namespace

SheetPrinter::SheetPrinter(const QTableView &view, const Worksheet &sheet)
    : m_view(view), m_sheet(sheet), m_lastRow(sheet.lastRow()), m_rightToLeft(sheet.rightToLeft())
{
    // Model columns are 0-based and the sheet's are 1-based. Capping at the model's count keeps
    // the sheet from naming a column the model lacks: with lastColumn 10 and 8 model columns, only
    // columns 1 to 8 are checked for hiding.
    const int lastColumn = std::min(sheet.lastColumn(), view.model()->columnCount());
    for (int c = 1; c <= lastColumn; ++c) {
        if (!view.isColumnHidden(c - 1))
            m_columns.push_back(c);
    }
    m_lastRow = std::min(m_lastRow, view.model()->rowCount());
}

QPageLayout SheetPrinter::defaultLayout()
{
    return QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(12, 12, 12, 12),
                       QPageLayout::Millimeter);
}

double SheetPrinter::rowHeight(int row) const
{
    // A hidden row counts as zero high, so paginate gives it no room and paintRow draws nothing
    // for it.
    return m_view.isRowHidden(row - 1) ? 0 : m_view.verticalHeader()->sectionSize(row - 1);
}

// Rows 2 onwards (all rows when the sheet has one) in runs that fit under the headings.
std::vector<SheetPrinter::Page> SheetPrinter::paginate(double scale, double bodyHeight) const
{
    std::vector<Page> pages;
    const int first = m_lastRow > 1 ? 2 : 1;
    // A page starts empty, with lastRow one below firstRow.
    Page page{first, first - 1};
    double used = 0;
    for (int row = first; row <= m_lastRow; ++row) {
        const double h = rowHeight(row) * scale;
        // A page closes only once it holds a row, so a row taller than bodyHeight still gets a
        // page of its own. Example: bodyHeight 100 and rows 40 high: rows 2 and 3 use 80, row 4
        // would make 120, so page {2,3} closes and row 4 opens the next.
        if (used + h > bodyHeight && page.lastRow >= page.firstRow) {
            pages.push_back(page);
            page = {row, row - 1};
            used = 0;
        }
        used += h;
        page.lastRow = row;
    }
    // With no rows at all, one empty page {1,0} is still returned, so print emits the name and
    // footer.
    if (page.lastRow >= page.firstRow || pages.empty())
        pages.push_back(page);
    return pages;
}

void SheetPrinter::paintRow(QPainter &painter, int row, double top, double scale,
                            double pageWidth) const
{
    const double h = rowHeight(row) * scale;
    if (h <= 0)
        return;
    const QAbstractItemModel *model = m_view.model();
    // Font sizes are divided by base so that only the shrink to page width remains. When the
    // columns fit, scale equals base and the point size is kept.
    const double base = painter.device()->logicalDpiX() / 96.0;
    // In a right-to-left sheet the first column starts at the page's right edge and each cell
    // steps leftwards.
    double edge = m_rightToLeft ? pageWidth : 0;
    for (const int column : m_columns) {
        const double w = m_view.columnWidth(column - 1) * scale;
        const QRectF cell(m_rightToLeft ? edge - w : edge, top, w, h);
        edge += m_rightToLeft ? -w : w;
        const QModelIndex index = model->index(row - 1, column - 1);
        if (const QVariant fill = index.data(Qt::BackgroundRole); fill.isValid())
            painter.fillRect(cell, fill.value<QBrush>());
        // A zero-width pen is cosmetic: the grid is one device pixel wide whatever the scale.
        painter.setPen(QPen(kGrid, 0));
        painter.drawRect(cell);
        const QString text = index.data(Qt::DisplayRole).toString();
        if (text.isEmpty())
            continue;
        const QVariant fontData = index.data(Qt::FontRole);
        QFont font = fontData.isValid() ? fontData.value<QFont>() : m_view.font();
        font.setPointSizeF(font.pointSizeF() * scale / base);
        painter.setFont(font);
        const QVariant colour = index.data(Qt::ForegroundRole);
        painter.setPen(colour.isValid() ? colour.value<QBrush>().color() : QColor(Qt::black));
        // the text's own direction orders its words; the alignment is already absolute
        painter.setLayoutDirection(text.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight);
        const double pad = 3 * scale;
        const QRectF inner = cell.adjusted(pad, 0, -pad, 0);
        // The clip is saved and restored around each text, so a long text is cut at its own cell
        // without clipping later cells.
        painter.save();
        painter.setClipRect(cell);
        painter.drawText(
            inner,
            absoluteAlignment(index.data(Qt::TextAlignmentRole).toInt(), m_rightToLeft) |
                Qt::TextSingleLine,
            text);
        painter.restore();
    }
}

int SheetPrinter::print(QPagedPaintDevice &device) const
{
    QPainter painter(&device);
    if (!painter.isActive())
        return 0;
    const double pageWidth = device.width(), pageHeight = device.height();
    const double base = device.logicalDpiX() / 96.0; // view pixels are 1/96 inch
    double totalWidth = 0;
    for (const int column : m_columns)
        totalWidth += m_view.columnWidth(column - 1);
    // One factor converts view pixels to device pixels and shrinks to the page width, never
    // enlarging. Example: base 3.125, pageWidth 2000 and columns totalling 800 give 2000/800 =
    // 2.5, which is below 3.125, so the scale is 2.5.
    const double scale = totalWidth > 0 ? std::min(base, pageWidth / totalWidth) : base;

    QFont small = m_view.font();
    small.setPointSizeF(kMarginTextPoints);
    const double band = QFontMetricsF(small, &device).height() * 1.6;
    const bool headings = m_lastRow > 1;
    const double headingHeight = headings ? rowHeight(1) * scale : 0;
    const std::vector<Page> pages =
        paginate(scale, std::max(1.0, pageHeight - 2 * band - headingHeight));
    const int count = int(pages.size());
    for (int p = 0; p < count; ++p) {
        // The painter opens the first page itself, so newPage is needed only between pages.
        if (p > 0)
            device.newPage();
        painter.setFont(small);
        painter.setPen(Qt::black);
        painter.setLayoutDirection(m_rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
        const int side = m_rightToLeft ? Qt::AlignRight : Qt::AlignLeft;
        painter.drawText(QRectF(0, 0, pageWidth, band),
                         side | Qt::AlignAbsolute | Qt::AlignVCenter | Qt::TextSingleLine,
                         m_sheet.Name());
        double top = band;
        if (headings) {
            paintRow(painter, 1, top, scale, pageWidth);
            top += headingHeight;
        }
        for (int row = pages[size_t(p)].firstRow; row <= pages[size_t(p)].lastRow; ++row) {
            paintRow(painter, row, top, scale, pageWidth);
            top += rowHeight(row) * scale;
        }
        // paintRow changed the font, pen and direction, so they are set again for the footer.
        painter.setFont(small);
        painter.setPen(Qt::black);
        painter.setLayoutDirection(Qt::RightToLeft);
        painter.drawText(QRectF(0, pageHeight - band, pageWidth, band),
                         Qt::AlignCenter | Qt::TextSingleLine,
                         QStringLiteral("صفحة %1 من %2").arg(p + 1).arg(count));
    }
    return count;
}

Status SheetPrinter::writePdf(const QString &path, const QPageLayout &layout) const
{
    // made in memory and put in place whole, so a failed export leaves an older file as it was
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        // print's scale follows from this resolution through the device's logical DPI.
        writer.setResolution(300);
        writer.setPageLayout(layout);
        writer.setTitle(m_sheet.Name());
        writer.setCreator(producerName());
        // Zero pages means the painter could not start, and nothing is written at path. The block
        // ends the writer before the buffer's bytes are taken.
        if (print(writer) == 0)
            return Error{ErrorCode::SaveFailed, path};
    }
    // The check receives the bytes as read back and fails the save unless they begin with the PDF
    // signature.
    return io::saveAtomically(path, buffer.data(), [](const QByteArray &written) -> Status {
        if (!written.startsWith("%PDF"))
            return Error{ErrorCode::SaveFailed, QStringLiteral("written back differs")};
        return {};
    });
}

} // namespace spreadsheet
