/*
 * A window that shows one of three stock reports as a table: the item card, the stock report or
 * the movement journal. It reads the report from the items and movements sheets of a workbook, and
 * the item card also gets a balance chart. The constructor builds the date and code boxes that
 * suit the kind, then calls refresh(). refresh() reads those boxes, runs StockReports and keeps
 * the result in m_table, from which fillGrid() and fillChart() draw. Printing, PDF and CSV all
 * work from m_table, so they give out what the last refresh left there. open() makes a window that
 * deletes itself on close, and addMenu() puts one entry per kind on a menu bar.
 */
#include "forms/ReportWindow.h"

#include "reports/ReportLayout.h"
#include "reports/ReportPrinter.h"
#include "spreadsheet/book/Application.h"
#include "spreadsheet/book/Workbook.h"
#include "spreadsheet/ui/Messages.h"
#include "spreadsheet/ui/WorkProgress.h"
#include "workbook/Settings.h"
#include "workbook/StockError.h"
#include "workbook/StockReports.h"
#include "workbook/StockTables.h"

#include <QChart>
#include <QChartView>
#include <QCoreApplication>
#include <QDateTimeAxis>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QMenuBar>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QSplitter>
#include <QTableWidget>
#include <QToolBar>
#include <QVBoxLayout>
#include <QValueAxis>
#include <optional>

namespace {

// Indexed by int(kind) here, in refresh() and in addMenu(), so the order of the entries has to
// follow the values of Kind.
const char *kTitles[] = {"كارت الصنف", "تقرير المخزون", "دفتر الحركة"};

// Both settings are asked of Settings, in the application's directory, on every call.
MovementDate::Order dateOrder()
{
    return Settings::dateOrder(QCoreApplication::applicationDirPath());
}

MovementDate::Form dateForm()
{
    return Settings::dateForm(QCoreApplication::applicationDirPath());
}

} // namespace

ReportWindow::ReportWindow(spreadsheet::Workbook *book, Kind kind, const QString &code,
                           QWidget *parent)
    : QMainWindow(parent), m_book(book), m_kind(kind)
{
    setWindowTitle(QString::fromUtf8(kTitles[int(kind)]));
    setLayoutDirection(Qt::RightToLeft);
    auto *central = new QWidget(this);
    auto *layout = new QVBoxLayout(central);
    auto *choices = new QHBoxLayout;
    const auto addBox = [&](const QString &label, const QString &text, const QString &hint) {
        choices->addWidget(new QLabel(label, central));
        auto *box = new QLineEdit(text, central);
        box->setPlaceholderText(hint);
        box->setMaximumWidth(140);
        choices->addWidget(box);
        return box;
    };
    // The placeholder shows the year-month-day form that an end date is expected in.
    const QString dateHint = QStringLiteral("2026-12-13");
    // Only the item card gets a code box; readDate() treats a null box as no date, and the connect
    // loop below skips null boxes.
    if (kind == Kind::ItemCard)
        m_code = addBox(QStringLiteral("كود الصنف"), code, QString());
    // The stock report has only an end date, prefilled with today. The other kinds get a from/to
    // pair whose empty boxes mean an open start or end.
    if (kind == Kind::Stock) {
        m_to = addBox(QStringLiteral("حتى تاريخ"), QDate::currentDate().toString(Qt::ISODate),
                      dateHint);
    } else {
        m_from = addBox(QStringLiteral("من"), QString(), QStringLiteral("من البداية"));
        m_to = addBox(QStringLiteral("إلى"), QString(), QStringLiteral("حتى الآن"));
    }
    auto *show = new QPushButton(QStringLiteral("عرض"), central);
    show->setDefault(true);
    choices->addWidget(show);
    choices->addStretch();
    layout->addLayout(choices);

    m_grid = new QTableWidget(central);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->verticalHeader()->hide();
    // a name too long for its column is shortened on its line, never wrapped out of sight
    m_grid->setWordWrap(false);
    m_grid->setTextElideMode(Qt::ElideRight);
    // every row counts when a column is sized: a wide figure far down stays whole
    m_grid->horizontalHeader()->setResizeContentsPrecision(-1);
    // The item card puts its chart under the grid in a vertical splitter; the other kinds create
    // no chart view, so fillChart() returns at once.
    if (kind == Kind::ItemCard) {
        auto *split = new QSplitter(Qt::Vertical, central);
        split->addWidget(m_grid);
        m_chart = new QChartView(split);
        m_chart->setRenderHint(QPainter::Antialiasing);
        m_chart->setMinimumHeight(180);
        split->addWidget(m_chart);
        layout->addWidget(split);
    } else {
        layout->addWidget(m_grid);
    }
    setCentralWidget(central);

    QMenu *file = menuBar()->addMenu(QStringLiteral("ملف"));
    QAction *print = file->addAction(QStringLiteral("طباعة..."), this, &ReportWindow::printReport);
    print->setShortcut(QKeySequence::Print);
    file->addAction(QStringLiteral("تصدير PDF..."), this, &ReportWindow::exportPdf);
    file->addAction(QStringLiteral("تصدير CSV..."), this, &ReportWindow::exportCsv);
    file->addSeparator();
    QAction *close = file->addAction(QStringLiteral("إغلاق"), this, &QWidget::close);
    close->setShortcut(QKeySequence::Close);

    // Enter in any box that exists refreshes the report, as the show button does.
    for (QLineEdit *box : {m_code, m_from, m_to}) {
        if (box)
            connect(box, &QLineEdit::returnPressed, this, &ReportWindow::refresh);
    }
    connect(show, &QPushButton::clicked, this, &ReportWindow::refresh);
    resize(760, kind == Kind::ItemCard ? 640 : 560);
    // The first report is built here, before open() shows the window, so a bad sheet or date is
    // reported while the window is still hidden.
    refresh();
}

// An empty or absent box gives an invalid date and true, meaning no bound. Unreadable text warns,
// selects the text for retyping and returns false, so refresh() stops and m_table keeps the last
// report.
bool ReportWindow::readDate(QLineEdit *box, QDate &into)
{
    into = {};
    if (!box || box->text().trimmed().isEmpty())
        return true;
    if (const auto date = MovementDate::fromText(box->text(), dateOrder())) {
        into = *date;
        return true;
    }
    spreadsheet::Messages::tell(
        this, QMessageBox::Warning,
        QStringLiteral("التاريخ «%1» غير مفهوم؛ اكتبه هكذا: 2026-12-13").arg(box->text()));
    box->setFocus();
    box->selectAll();
    return false;
}

bool ReportWindow::refresh()
{
    QDate from, to;
    // The second box is not read once the first one fails.
    if (!readDate(m_from, from) || !readDate(m_to, to))
        return false;
    // locate() throws when the sheets cannot be found; the warning is shown and the previous table
    // stays on screen.
    StockTables::Sheets sheets;
    try {
        sheets = StockTables::locate(*m_book);
    } catch (const spreadsheet::RuntimeError &e) {
        spreadsheet::Messages::tell(this, QMessageBox::Warning, e.error().message());
        return false;
    }
    // Years of movements take seconds to go through and to lay out: the dialog says so from
    // the start. The work runs on this thread and reports nothing, so it shows at once or not.
    std::optional<spreadsheet::WorkProgress> progress;
    progress.emplace(QStringLiteral("جارٍ إعداد التقرير…"), isVisible() ? this : parentWidget(), 0,
                     spreadsheet::WorkProgress::startFor(qint64(sheets.movements->lastRow()) *
                                                         sheets.movements->lastColumn()));
    const StockReports reports(*sheets.items, *sheets.movements, dateOrder());
    switch (m_kind) {
    case Kind::ItemCard: {
        const QString code = m_code->text().trimmed();
        const StockReports::ItemCard card =
            reports.itemCard(spreadsheet::Value::fromTyped(code), from, to);
        // A row of 0 means the code is not in the items table. An empty code ends here too,
        // clearing the grid and chart without a warning.
        if (card.itemRow == 0) {
            // no card at all, rather than one of a code the items table does not know
            m_table = ReportTable();
            m_table.title = QString::fromUtf8(kTitles[int(m_kind)]);
            setWindowTitle(m_table.title);
            fillGrid();
            fillChart();
            // The progress dialog is closed before the modal warning opens.
            progress.reset();
            if (!code.isEmpty())
                // A refusal's message is its text alone: the code it names is said after it.
                spreadsheet::Messages::tell(this, QMessageBox::Warning,
                                            stockError(StockError::NotAnItem).message() +
                                                QStringLiteral(": ") + code);
            return false;
        }
        m_table = ReportTable::itemCard(card, reports.headerTexts(), dateForm());
        break;
    }
    case Kind::Stock:
        // With no end date, or one left empty, the stock is counted up to today.
        m_table = ReportTable::stock(reports.stock(to.isValid() ? to : QDate::currentDate()),
                                     reports.headerTexts(), dateForm());
        break;
    case Kind::Journal:
        m_table =
            ReportTable::journal(reports.journal(from, to), reports.headerTexts(), dateForm());
        break;
    }
    // On success the progress dialog is closed when the optional goes out of scope at return.
    setWindowTitle(m_table.title + QStringLiteral(" — ") + ReportTable::displayText(m_table.range));
    fillGrid();
    fillChart();
    return true;
}

void ReportWindow::fillGrid()
{
    m_grid->clear();
    QHeaderView *header = m_grid->horizontalHeader();
    // The stretch of the last section is switched off while columns are rebuilt, and set again at
    // the end, only when there is no names column.
    header->setStretchLastSection(false);
    m_grid->setColumnCount(int(m_table.columns.size()));
    m_grid->setHorizontalHeaderLabels(m_table.columns);
    m_grid->setRowCount(int(m_table.rows.size()));
    QFont bold = m_grid->font();
    bold.setBold(true);
    const int names = ReportLayout::nameColumn(m_table);
    for (int r = 0; r < int(m_table.rows.size()); ++r) {
        const ReportTable::Row &row = m_table.rows[size_t(r)];
        for (int c = 0; c < row.cells.size(); ++c) {
            auto *item = new QTableWidgetItem(ReportTable::displayText(row.cells[c]));
            // Names may be cut short with an ellipsis, so the full text is kept as a tooltip.
            if (c == names)
                item->setToolTip(row.cells[c]);
            // Every row kind except ordinary lines is bold. Totals and headings are shaded, and
            // negative rows are drawn in red.
            if (row.kind != ReportTable::RowKind::Line)
                item->setFont(bold);
            if (row.kind == ReportTable::RowKind::Total)
                item->setBackground(QColor(220, 232, 245));
            else if (row.kind == ReportTable::RowKind::Heading)
                item->setBackground(QColor(235, 235, 235));
            else if (row.kind == ReportTable::RowKind::Negative)
                item->setForeground(QColor(190, 0, 0));
            m_grid->setItem(r, c, item);
        }
    }
    // As on paper: codes and figures as wide as their widest text, the names in what is left,
    // shortened with an ellipsis, so that the figures are on screen at the window's size; a
    // report without names fills the width with its last column.
    for (int c = 0; c < m_grid->columnCount(); ++c)
        header->setSectionResizeMode(c, c == names ? QHeaderView::Stretch
                                                   : QHeaderView::ResizeToContents);
    header->setStretchLastSection(names < 0);
}

void ReportWindow::fillChart()
{
    if (!m_chart)
        return;
    // A fresh chart is built on every fill. QChartView releases the previous chart without
    // deleting it, so it is deleted after the swap.
    auto *chart = new QChart;
    chart->setTitle(QStringLiteral("الرصيد على مدى الأيام"));
    chart->legend()->hide();
    // a day's balance holds until the next day's movements: steps, not slopes between days
    auto *series = new QLineSeries(chart);
    for (size_t i = 0; i < m_table.balances.size(); ++i) {
        const auto &[date, balance] = m_table.balances[i];
        // Each day is plotted at noon of that day, in milliseconds since the epoch.
        const double x = double(QDateTime(date, QTime(12, 0)).toMSecsSinceEpoch());
        // From the second day on, the previous balance is repeated at the new x, so the line jumps
        // straight up or down. For example, (d1, 10) and (d2, 15) give the points (d1, 10), (d2,
        // 10), (d2, 15).
        if (i > 0)
            series->append(x, m_table.balances[i - 1].second);
        series->append(x, balance);
    }
    chart->addSeries(series);
    auto *dates = new QDateTimeAxis(chart);
    dates->setFormat(QStringLiteral("yyyy-MM-dd"));
    // One balance still gets 2 ticks, and ten balances get 6.
    dates->setTickCount(std::clamp(int(m_table.balances.size()), 2, 6));
    chart->addAxis(dates, Qt::AlignBottom);
    series->attachAxis(dates);
    auto *values = new QValueAxis(chart);
    // balances of a million and more shown whole, at round steps, not as 2.82894e+06
    values->setLabelFormat(QStringLiteral("%.12g"));
    chart->addAxis(values, Qt::AlignLeft);
    series->attachAxis(values);
    // The range is rounded after the axis is attached, so it is based on the series' own values.
    values->applyNiceNumbers();
    QChart *old = m_chart->chart();
    m_chart->setChart(chart);
    delete old;
}

void ReportWindow::printReport()
{
    // Prints m_table as the last refresh left it; cancelling the dialog prints nothing.
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageLayout(ReportPrinter::defaultLayout());
    printer.setDocName(m_table.title);
    QPrintDialog dialog(&printer, this);
    dialog.setWindowTitle(spreadsheet::Messages::caption());
    if (dialog.exec() != QDialog::Accepted)
        return;
    // A failure without a detail gets the general message alone.
    if (const auto pages = ReportPrinter(m_table).print(printer); !pages) {
        const QString why = pages.error().detail;
        spreadsheet::Messages::tell(this, QMessageBox::Warning,
                                    why.isEmpty() ? QStringLiteral("تعذرت الطباعة")
                                                  : QStringLiteral("تعذرت الطباعة: ") + why);
    }
}

void ReportWindow::exportPdf()
{
    // The suggested file name is the report's title; an empty path means the dialog was cancelled.
    const QString path = QFileDialog::getSaveFileName(this, spreadsheet::Messages::caption(),
                                                      m_table.title + QStringLiteral(".pdf"),
                                                      QStringLiteral("PDF (*.pdf)"));
    if (path.isEmpty())
        return;
    if (auto s = ReportPrinter(m_table).writePdf(path); !s)
        spreadsheet::Messages::tell(this, QMessageBox::Warning, s.error().message());
}

void ReportWindow::exportCsv()
{
    const QString path = QFileDialog::getSaveFileName(this, spreadsheet::Messages::caption(),
                                                      m_table.title + QStringLiteral(".csv"),
                                                      QStringLiteral("CSV (*.csv)"));
    if (path.isEmpty())
        return;
    // CSV is written from m_table itself, without going through ReportPrinter.
    if (auto s = m_table.writeCsv(path); !s)
        spreadsheet::Messages::tell(this, QMessageBox::Warning, s.error().message());
}

// With no workbook it warns and returns null. Otherwise the window, parented to the owner, is made
// a top-level window that deletes itself on close.
ReportWindow *ReportWindow::open(spreadsheet::Workbook *book, Kind kind, QWidget *owner,
                                 const QString &code)
{
    if (!book) {
        spreadsheet::Messages::tell(owner, QMessageBox::Warning,
                                    QStringLiteral("لا يوجد مصنف مفتوح"));
        return nullptr;
    }
    auto *window = new ReportWindow(book, kind, code, owner);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setWindowFlag(Qt::Window);
    window->show();
    return window;
}

// Each entry asks for the active workbook when it is clicked, so the report uses whatever workbook
// is active at that moment, and open() warns when there is none.
void ReportWindow::addMenu(QMenuBar *bar, spreadsheet::Application *app, QWidget *owner)
{
    QMenu *menu = bar->addMenu(QStringLiteral("تقارير"));
    for (const Kind kind : {Kind::ItemCard, Kind::Stock, Kind::Journal}) {
        menu->addAction(QString::fromUtf8(kTitles[int(kind)]), owner,
                        [app, owner, kind] { open(app->ActiveWorkbook(), kind, owner); });
    }
}
