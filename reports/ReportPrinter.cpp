#include "reports/ReportPrinter.h"

#include "spreadsheet/io/AtomicFile.h"

#include <QBuffer>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <algorithm>

namespace {

const QColor kGrid(170, 170, 170);
const QColor kHeadingFill(235, 235, 235);
const QColor kTotalFill(220, 232, 245);
const QColor kNegative(190, 0, 0);

} // namespace

ReportPrinter::ReportPrinter(const ReportTable &table, QDateTime printed)
    : m_table(table), m_printed(std::move(printed))
{
}

QPageLayout ReportPrinter::defaultLayout()
{
    return QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(12, 12, 12, 12),
                       QPageLayout::Millimeter);
}

int ReportPrinter::print(QPagedPaintDevice &device) const
{
    QPainter painter(&device);
    if (!painter.isActive())
        return 0;
    painter.setLayoutDirection(Qt::RightToLeft);
    const double pageWidth = device.width(), pageHeight = device.height();
    QFont body = QGuiApplication::font();
    body.setPointSizeF(10);
    QFont bold = body;
    bold.setBold(true);
    QFont title = bold;
    title.setPointSizeF(14);
    QFont small = body;
    small.setPointSizeF(8);
    const QFontMetricsF bodyMetrics(body, &device), boldMetrics(bold, &device);
    const double pad = bodyMetrics.averageCharWidth();
    const double rowHeight = bodyMetrics.height() * 1.5;

    // columns as wide as their widest text, then all scaled to the page width
    const int columns = int(m_table.columns.size());
    std::vector<double> widths(size_t(columns), 0);
    for (int c = 0; c < columns; ++c)
        widths[size_t(c)] = boldMetrics.horizontalAdvance(m_table.columns[c]) + 2 * pad;
    for (const auto &row : m_table.rows) {
        for (int c = 0; c < columns && c < row.cells.size(); ++c)
            widths[size_t(c)] =
                std::max(widths[size_t(c)], boldMetrics.horizontalAdvance(row.cells[c]) + 2 * pad);
    }
    double total = 0;
    for (const double w : widths)
        total += w;
    const double scale = total > 0 ? pageWidth / total : 1;
    for (double &w : widths)
        w *= scale;

    // the page's top: header texts, title, range and date, one line each
    const QFontMetricsF smallMetrics(small, &device), titleMetrics(title, &device);
    const double top = m_table.header.size() * smallMetrics.height() * 1.2 +
                       titleMetrics.height() * 1.4 + smallMetrics.height() * 1.6;
    const double bottom = smallMetrics.height() * 2;
    const int perPage = std::max(1, int((pageHeight - top - bottom - rowHeight) / rowHeight));
    const int rows = int(m_table.rows.size());
    const int pages = std::max(1, (rows + perPage - 1) / perPage);

    const auto paintRow = [&](const QStringList &cells, double y, const QFont &font,
                              const QColor &fill, const QColor &ink) {
        double right = pageWidth;
        for (int c = 0; c < columns; ++c) {
            const QRectF cell(right - widths[size_t(c)], y, widths[size_t(c)], rowHeight);
            right -= widths[size_t(c)];
            if (fill.isValid())
                painter.fillRect(cell, fill);
            painter.setPen(QPen(kGrid, 0));
            painter.drawRect(cell);
            const QString text = c < cells.size() ? ReportTable::displayText(cells[c]) : QString();
            if (text.isEmpty())
                continue;
            painter.setFont(font);
            painter.setPen(ink);
            painter.drawText(
                cell.adjusted(pad * scale, 0, -pad * scale, 0),
                Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter | Qt::TextSingleLine, text);
        }
    };

    for (int p = 0; p < pages; ++p) {
        if (p > 0)
            device.newPage();
        double y = 0;
        painter.setPen(Qt::black);
        painter.setFont(small);
        for (const QString &line : m_table.header) {
            painter.drawText(QRectF(0, y, pageWidth, smallMetrics.height() * 1.2),
                             Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextSingleLine, line);
            y += smallMetrics.height() * 1.2;
        }
        painter.setFont(title);
        painter.drawText(QRectF(0, y, pageWidth, titleMetrics.height() * 1.4),
                         Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextSingleLine, m_table.title);
        y += titleMetrics.height() * 1.4;
        painter.setFont(small);
        painter.drawText(QRectF(0, y, pageWidth, smallMetrics.height() * 1.6),
                         Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter | Qt::TextSingleLine,
                         m_table.range);
        painter.drawText(QRectF(0, y, pageWidth, smallMetrics.height() * 1.6),
                         Qt::AlignLeft | Qt::AlignAbsolute | Qt::AlignVCenter | Qt::TextSingleLine,
                         QStringLiteral("طبع في %1").arg(m_printed.toString(u"yyyy-MM-dd hh:mm")));
        y = top;
        paintRow(m_table.columns, y, bold, kHeadingFill, Qt::black);
        y += rowHeight;
        for (int r = p * perPage; r < std::min(rows, (p + 1) * perPage); ++r) {
            const ReportTable::Row &row = m_table.rows[size_t(r)];
            switch (row.kind) {
            case ReportTable::RowKind::Line:
                paintRow(row.cells, y, body, QColor(), Qt::black);
                break;
            case ReportTable::RowKind::Heading:
                paintRow(row.cells, y, bold, kHeadingFill, Qt::black);
                break;
            case ReportTable::RowKind::Total:
                paintRow(row.cells, y, bold, kTotalFill, Qt::black);
                break;
            case ReportTable::RowKind::Negative:
                paintRow(row.cells, y, bold, QColor(), kNegative);
                break;
            }
            y += rowHeight;
        }
        painter.setFont(small);
        painter.setPen(Qt::black);
        painter.drawText(QRectF(0, pageHeight - bottom, pageWidth, bottom),
                         Qt::AlignCenter | Qt::TextSingleLine,
                         QStringLiteral("صفحة %1 من %2").arg(p + 1).arg(pages));
    }
    return pages;
}

spreadsheet::Status ReportPrinter::writePdf(const QString &path, const QPageLayout &layout) const
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        writer.setResolution(300);
        writer.setPageLayout(layout);
        writer.setTitle(m_table.title);
        writer.setCreator(QStringLiteral("Makhzan"));
        if (print(writer) == 0)
            return spreadsheet::Error{spreadsheet::ErrorCode::SaveFailed, path};
    }
    return spreadsheet::io::saveAtomically(
        path, buffer.data(), [](const QByteArray &written) -> spreadsheet::Status {
            if (!written.startsWith("%PDF"))
                return spreadsheet::Error{spreadsheet::ErrorCode::SaveFailed,
                                          QStringLiteral("written back differs")};
            return {};
        });
}
