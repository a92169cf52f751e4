// The movements sheet of a workbook LibreOffice saved, put on PDF pages and read back with
// pdftotext: the Arabic headings on every page, the values in order, the page numbers, and
// columns wider than the page scaled to fit.
#include "spreadsheet/ui/SheetPrinter.h"
#include "spreadsheet/book/Application.h"
#include "spreadsheet/book/Workbook.h"
#include "spreadsheet/model/Worksheet.h"
#include "spreadsheet/ui/SpreadsheetWindow.h"

#include "tests/support/PdfText.h"

#include <QApplication>
#include <QFile>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

using namespace spreadsheet;

class SheetPrinterTest : public QObject
{
    Q_OBJECT
private slots:
    void pdfOfTheMovements_data();
    void pdfOfTheMovements();
};

namespace {

using PdfText::inOrder;

QStringList pdfPages(const QString &pdf)
{
    return PdfText::pages(pdf);
}

} // namespace

void SheetPrinterTest::pdfOfTheMovements_data()
{
    QTest::addColumn<int>("columnWidth"); // 0: as the view has them
    QTest::addColumn<int>("pages");
    QTest::addColumn<QStringList>("firstPageValues"); // in the order they must come

    // 150 movements under the headings, A4 portrait at 300 dpi
    // pdftotext may read a page row by row or column by column: the dates of one column
    QTest::newRow("as shown") << 0 << 4
                              << QStringList{QStringLiteral("2026-01-02"),
                                             QStringLiteral("2026-01-03"),
                                             QStringLiteral("2026-01-04")};
    // six columns of 500 pixels: scaled down to the page width, rows and all, so the last
    // column is there too and every movement fits on one page
    QTest::newRow("wider than the page")
        << 500 << 1
        << QStringList{QStringLiteral("2026-01-02"), QStringLiteral("2026-01-03"),
                       QStringLiteral("2026-06-11")};
}

void SheetPrinterTest::pdfOfTheMovements()
{
    QFETCH(int, columnWidth);
    QFETCH(int, pages);
    QFETCH(QStringList, firstPageValues);
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        QSKIP("pdftotext (poppler-utils) is not installed");

    QFile fixture(QStringLiteral(MAKHZAN_PRINT_DATA "/movements.xlsx"));
    QVERIFY(fixture.open(QIODevice::ReadOnly));
    auto read = Workbook::fromPackage(fixture.readAll());
    QVERIFY(read.ok());
    Application app;
    Workbook *book = app.Workbooks().add(std::move(read).value());
    SpreadsheetWindow window(&app);
    app.setVisible(true);
    QTableView *view = window.view(2);
    QVERIFY(view);
    if (columnWidth > 0) {
        for (int c = 0; c < 6; ++c)
            view->setColumnWidth(c, columnWidth);
    }

    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("الحركة.pdf"));
    QVERIFY(SheetPrinter(*view, *book->Worksheets(2)).writePdf(pdf).ok());
    const QStringList text = pdfPages(pdf);
    QVERIFY2(text.size() == pages, qPrintable(QString::number(text.size())));
    for (int p = 0; p < text.size(); ++p) {
        // the headings on every page, and the page's number
        for (const char *heading : {"التاريخ", "الرمز", "الاسم", "الوارد", "الصادر"})
            QVERIFY2(text[p].contains(QString::fromUtf8(heading)),
                     qPrintable(QStringLiteral("page %1 lacks %2").arg(p + 1).arg(heading)));
        // pdftotext spaces the runs of mixed direction its own way
        const QString page = QString(text[p]).remove(u' ');
        QVERIFY(page.contains(QStringLiteral("صفحة%1من%2").arg(p + 1).arg(pages)));
    }
    QVERIFY2(inOrder(text[0], firstPageValues), qPrintable(text[0].left(2000)));
    // the last movement (150: 2026-06-11, code 1001) closes the last page
    QVERIFY(text.last().contains(QStringLiteral("2026-06-11")));
    QCOMPARE(text.first().contains(QStringLiteral("2026-06-11")), pages == 1);
}

QTEST_MAIN(SheetPrinterTest)
#include "SheetPrinterTest.moc"
