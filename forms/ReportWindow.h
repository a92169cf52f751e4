#pragma once

#include "reports/ReportTable.h"

#include <QMainWindow>
#include <QPointer>

class QChartView;
class QLineEdit;
class QMenuBar;
class QTableWidget;

namespace spreadsheet {
class Application;
class Workbook;
} // namespace spreadsheet

// One report of the open workbook in a window of its own: its choices at the top (the item and
// dates of the card, the date of the stock report, the dates of the journal), the table below,
// on the card a chart of the balance over time, and printing and export to PDF and CSV. The
// report is computed when the window opens and again with "عرض". As on paper, codes and figures
// keep the width of their widest text and the names' column gives; the chart draws the balance
// in steps, each day's balance held until the next day's movements.
class ReportWindow : public QMainWindow
{
    Q_OBJECT
public:
    enum class Kind
    {
        ItemCard,
        Stock,
        Journal
    };

    ReportWindow(spreadsheet::Workbook *book, Kind kind, const QString &code = {},
                 QWidget *parent = nullptr);

    // Adds the "تقارير" menu, whose entries open the reports of the application's active
    // workbook.
    static void addMenu(QMenuBar *bar, spreadsheet::Application *app, QWidget *owner);
    // Opens a report window (deleted on close) over the book; null when the book has no tables.
    static ReportWindow *open(spreadsheet::Workbook *book, Kind kind, QWidget *owner,
                              const QString &code = {});

    const ReportTable &table() const { return m_table; }
    QTableWidget *grid() const { return m_grid; }
    QChartView *chart() const { return m_chart; }
    QLineEdit *codeBox() const { return m_code; }
    QLineEdit *fromBox() const { return m_from; }
    QLineEdit *toBox() const { return m_to; }

    // Computes the report from what the boxes say; false (and a message) on a date it cannot read
    // or, for the card, a code that is no item's (and then no card is shown).
    bool refresh();
    void printReport();
    void exportPdf();
    void exportCsv();

private:
    void fillGrid();
    void fillChart();
    bool readDate(QLineEdit *box, QDate &into);

    spreadsheet::Workbook *m_book;
    Kind m_kind;
    ReportTable m_table;
    QLineEdit *m_code = nullptr;
    QLineEdit *m_from = nullptr;
    QLineEdit *m_to = nullptr;
    QTableWidget *m_grid;
    QChartView *m_chart = nullptr;
};
