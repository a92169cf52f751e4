// The report windows over the report fixture (tests/data/reports): the table the window shows is
// the report's, the card's chart follows the balance in steps, a date that cannot be read is
// refused in Arabic, a code that is no item's gets a message and no card, a card is titled with
// its code as the items table shows it, and the main window's code box opens the card of its code
// from its context menu. Over a shop's year with long names (tests/data/reports-print), every
// code and figure is whole and on screen at the window's first size, the names giving way.
// With MAKHZAN_PICTURES=DIR the windows of that year are also saved there as pictures.
#include "forms/ReportWindow.h"
#include "reports/ReportTable.h"
#include "FormSession.h"
#include "forms/Appearance.h"
#include "forms/DropDownCombo.h"
#include "forms/Form2.h"
#include "spreadsheet/book/Workbook.h"

#include "tests/support/UserInput.h"

#include <QAbstractAxis>
#include <QApplication>
#include <QChart>
#include <QChartView>
#include <QDir>
#include <QHeaderView>
#include <QLineEdit>
#include <QLineSeries>
#include <QMenu>
#include <QStyleOptionViewItem>
#include <QTableWidget>
#include <QTest>
#include <cmath>

namespace {

std::unique_ptr<spreadsheet::Workbook>
fixture(const QString &path = QStringLiteral(MAKHZAN_REPORTS_DATA "/reports.xlsx"))
{
    auto book = spreadsheet::Workbook::open(path, {});
    return book ? std::move(book).value() : nullptr;
}

// Whether a cell's text stands whole in its cell: the width the style leaves the text, less
// the margins it keeps on both sides, holds the text in the cell's font.
bool wholeInCell(const QTableWidget *grid, int row, int column, QString *why)
{
    const QTableWidgetItem *item = grid->item(row, column);
    if (!item || item->text().isEmpty())
        return true;
    QStyleOptionViewItem option;
    option.initFrom(grid->viewport());
    option.rect = grid->visualRect(grid->model()->index(row, column));
    option.font = item->font();
    option.fontMetrics = QFontMetrics(item->font());
    option.text = item->text();
    option.features = QStyleOptionViewItem::HasDisplay;
    option.textElideMode = grid->textElideMode();
    const QRect text = grid->style()->subElementRect(QStyle::SE_ItemViewItemText, &option, grid);
    const int margin = grid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, grid) + 1;
    const double needed = QFontMetricsF(item->font()).horizontalAdvance(item->text());
    *why = QStringLiteral("%1 needs %2 of %3")
               .arg(item->text())
               .arg(needed)
               .arg(text.width() - 2 * margin);
    return std::ceil(needed) <= text.width() - 2 * margin;
}

QStringList column(const QTableWidget *grid, int c)
{
    QStringList out;
    for (int r = 0; r < grid->rowCount(); ++r)
        out << (grid->item(r, c) ? grid->item(r, c)->text() : QString());
    return out;
}

} // namespace

class ReportWindowTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { Appearance::apply(*qApp); }
    void windows_data();
    void windows();
    void figuresWholeOnScreen_data();
    void figuresWholeOnScreen();
    void unreadableDateRefused();
    void noCardOfACodeThatIsNoItem();
    void cardTitledWithTheCodeAsShown_data();
    void cardTitledWithTheCodeAsShown();
    void cardFromTheCodeBox();
    void cellsKeepTheirOrder_data();
    void cellsKeepTheirOrder();
};

void ReportWindowTest::windows_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<int>("valueColumn");
    QTest::addColumn<QStringList>("values"); // down that column
    QTest::addColumn<int>("chartPoints");    // days on the chart; -1: no chart

    // the card of 35 from 3 January: carried 90, three dated lines, total, the undated row
    QTest::newRow("item card") << int(ReportWindow::Kind::ItemCard) << "35"
                               << "2026-01-03"
                               << "28/02/2026" << 4
                               << QStringList{"90", "95", "75", "77.5", "77.5", "", ""} << 3;
    // the balances as of 31 January leave the rows of no date out; those follow apart, with
    // their sums on their heading, by item: 35, AB-66 and 7 (whose 23 out is no -23 in January)
    QTest::newRow("stock report") << int(ReportWindow::Kind::Stock) << ""
                                  << ""
                                  << "2026-01-31" << 4
                                  << QStringList{"77.5", "25",    "0", "0", "0", "0",
                                                 "0",    "102.5", "",  "",  "",  ""}
                                  << -1;
    QTest::newRow("stock report, outgoing")
        << int(ReportWindow::Kind::Stock) << ""
        << ""
        << "2026-01-31" << 3
        << QStringList{"30", "15", "0", "0", "0", "0", "0", "45", "23", "0", "0", "23"} << -1;
    QTest::newRow("movement journal, two days")
        << int(ReportWindow::Kind::Journal) << ""
        << "2026-02-01"
        << "2026-02-03" << 3 << QStringList{"12", "3", "15", "9", "9", "24", "8", "7", "1", "0"}
        << -1;
}

void ReportWindowTest::windows()
{
    QFETCH(int, kind);
    QFETCH(QString, code);
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(int, valueColumn);
    QFETCH(QStringList, values);
    QFETCH(int, chartPoints);

    auto book = fixture();
    QVERIFY(book);
    ReportWindow window(book.get(), ReportWindow::Kind(kind), code);
    window.show();
    if (window.fromBox())
        window.fromBox()->setText(from);
    window.toBox()->setText(to);
    QVERIFY(window.refresh());
    QCOMPARE(column(window.grid(), valueColumn), values);
    QVERIFY(window.isRightToLeft());
    if (chartPoints < 0) {
        QVERIFY(!window.chart());
        return;
    }
    const auto series = window.chart()->chart()->series();
    QCOMPARE(series.size(), 1);
    const auto *line = qobject_cast<QLineSeries *>(series.first());
    QVERIFY(line);
    // a step a day: the balance held level to the next day, then that day's balance
    QCOMPARE(line->count(), 2 * chartPoints - 1);
    for (int day = 0; day < chartPoints; ++day) {
        QCOMPARE(line->at(2 * day).y(), values[day + 1].toDouble());
        if (day == 0)
            continue;
        QCOMPARE(line->at(2 * day - 1).y(), values[day].toDouble());
        QCOMPARE(line->at(2 * day - 1).x(), line->at(2 * day).x());
        QVERIFY(line->at(2 * day - 2).x() < line->at(2 * day).x());
    }
}

void ReportWindowTest::figuresWholeOnScreen_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("to");
    QTest::addColumn<int>("nameColumn"); // -1: none
    QTest::addColumn<QString>("picture");

    QTest::newRow("stock report") << int(ReportWindow::Kind::Stock) << ""
                                  << "2025-12-31" << 1 << "report-stock-window.png";
    QTest::newRow("movement journal") << int(ReportWindow::Kind::Journal) << ""
                                      << "" << 2 << "";
    QTest::newRow("card of a long name") << int(ReportWindow::Kind::ItemCard) << "1192"
                                         << "" << -1 << "report-card-long-name.png";
}

void ReportWindowTest::figuresWholeOnScreen()
{
    QFETCH(int, kind);
    QFETCH(QString, code);
    QFETCH(QString, to);
    QFETCH(int, nameColumn);
    QFETCH(QString, picture);

    auto book = fixture(QStringLiteral(MAKHZAN_REPORTS_PRINT_DATA "/reports-print.xlsx"));
    QVERIFY(book);
    ReportWindow window(book.get(), ReportWindow::Kind(kind), code);
    window.toBox()->setText(to);
    QVERIFY(window.refresh());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTableWidget *grid = window.grid();
    QVERIFY(grid->rowCount() > 90);

    const QHeaderView *header = grid->horizontalHeader();
    const int seen = grid->viewport()->width();
    for (int c = 0; c < grid->columnCount(); ++c) {
        if (c == nameColumn)
            continue;
        // on screen as the window opens
        const int at = header->sectionViewportPosition(c);
        QVERIFY2(at >= 0 && at + header->sectionSize(c) <= seen,
                 qPrintable(QStringLiteral("column %1 at %2 + %3 of %4")
                                .arg(c)
                                .arg(at)
                                .arg(header->sectionSize(c))
                                .arg(seen)));
        // and every text of it whole, down to the last row
        for (int r = 0; r < grid->rowCount(); ++r) {
            QString why;
            QVERIFY2(wholeInCell(grid, r, c, &why),
                     qPrintable(QStringLiteral("row %1 column %2: %3").arg(r).arg(c).arg(why)));
        }
    }
    if (nameColumn >= 0) {
        // the names gave way: the longest is wider than its column
        double longest = 0;
        for (int r = 0; r < grid->rowCount(); ++r) {
            if (const QTableWidgetItem *item = grid->item(r, nameColumn))
                longest =
                    std::max(longest, QFontMetricsF(item->font()).horizontalAdvance(item->text()));
        }
        QVERIFY(longest > header->sectionSize(nameColumn));
        QVERIFY(header->sectionSize(nameColumn) > 0);
    }
    if (const QString dir = qEnvironmentVariable("MAKHZAN_PICTURES");
        !dir.isEmpty() && !picture.isEmpty())
        QVERIFY(window.grab().save(QDir(dir).filePath(picture)));
}

void ReportWindowTest::unreadableDateRefused()
{
    auto book = fixture();
    MessageRecorder boxes;
    ReportWindow window(book.get(), ReportWindow::Kind::Journal);
    window.fromBox()->setText(QStringLiteral("أمس"));
    QVERIFY(!window.refresh());
    QCOMPARE(boxes.asked.size(), 1);
    QVERIFY(boxes.asked.first().text.contains(QStringLiteral("غير مفهوم")));
}

void ReportWindowTest::noCardOfACodeThatIsNoItem()
{
    auto book = fixture();
    MessageRecorder boxes;
    ReportWindow window(book.get(), ReportWindow::Kind::ItemCard, QStringLiteral("99"));
    QCOMPARE(boxes.asked.size(), 1);
    QVERIFY(boxes.asked.first().text.contains(QStringLiteral("لا يوجد صنف بهذا الكود")));
    QVERIFY(boxes.asked.first().text.contains(QStringLiteral("99")));
    QCOMPARE(window.grid()->rowCount(), 0);
    QVERIFY(window.table().rows.empty());
    QVERIFY(window.table().balances.empty());

    // a card, then a code of no item: the card does not stay on view
    window.codeBox()->setText(QStringLiteral("35"));
    QVERIFY(window.refresh());
    QVERIFY(window.grid()->rowCount() > 0);
    window.codeBox()->setText(QStringLiteral("ZZ-9"));
    QVERIFY(!window.refresh());
    QCOMPARE(boxes.asked.size(), 2);
    QCOMPARE(window.grid()->rowCount(), 0);
    QVERIFY(window.table().title.startsWith(QStringLiteral("كارت الصنف")));
    QVERIFY(!window.table().title.contains(QStringLiteral("ZZ-9")));

    // an empty box is no question: no message
    window.codeBox()->clear();
    QVERIFY(!window.refresh());
    QCOMPARE(boxes.asked.size(), 2);
}

void ReportWindowTest::cardTitledWithTheCodeAsShown_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("title");
    QTest::newRow("text code with zeros") << "00042"
                                          << "كارت الصنف: 00042 شاي";
    QTest::newRow("the same typed as a number") << "42"
                                                << "كارت الصنف: 00042 شاي";
    QTest::newRow("number in a padded format") << "8"
                                               << "كارت الصنف: 008 خل";
}

void ReportWindowTest::cardTitledWithTheCodeAsShown()
{
    QFETCH(QString, typed);
    QFETCH(QString, title);
    auto book = fixture();
    MessageRecorder boxes;
    ReportWindow window(book.get(), ReportWindow::Kind::ItemCard, typed);
    QVERIFY(boxes.asked.isEmpty());
    QCOMPARE(window.table().title, title);
    QVERIFY(window.windowTitle().startsWith(title));
}

void ReportWindowTest::cardFromTheCodeBox()
{
    FormSession s(fixture());
    Form2 &f = s.form();
    f.Combo1->setFocus();
    QTest::keyClick(f.Combo1, Qt::Key_A, Qt::ControlModifier);
    UserInput::type(f.Combo1, QStringLiteral("ab-66"));
    const QRect before = f.Combo1->geometry();
    emit f.Combo1->lineEdit()->customContextMenuRequested(QPoint(5, 5));
    QMenu *menu = nullptr;
    QTRY_VERIFY((menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())));
    QAction *card = nullptr;
    for (QAction *a : menu->actions())
        card = a->text() == u"كارت الصنف" ? a : card;
    QVERIFY(card);
    card->trigger();
    menu->close();
    ReportWindow *window = f.findChild<ReportWindow *>();
    QVERIFY(window);
    QCOMPARE(window->codeBox()->text(), QStringLiteral("ab-66"));
    QVERIFY(window->table().title.contains(QStringLiteral("أرز")));
    QCOMPARE(f.Combo1->geometry(), before);
    window->close();
}

void ReportWindowTest::cellsKeepTheirOrder_data()
{
    QTest::addColumn<QString>("cell");
    QTest::addColumn<QString>("shown");
    const QChar in(0x2066), out(0x2069);
    QTest::newRow("negative") << QStringLiteral("-6.5") << in + QStringLiteral("-6.5") + out;
    QTest::newRow("date alone") << QStringLiteral("2025-01-01") << QStringLiteral("2025-01-01");
    QTest::newRow("figure alone") << QStringLiteral("174.5") << QStringLiteral("174.5");
    QTest::newRow("day total") << QStringLiteral("إجمالي 2025-01-01")
                               << QStringLiteral("إجمالي ") + in + QStringLiteral("2025-01-01") +
                                      out;
    QTest::newRow("range") << QStringLiteral("من 01/03/2025 إلى 31/03/2025")
                           << QStringLiteral("من ") + in + QStringLiteral("01/03/2025") + out +
                                  QStringLiteral(" إلى ") + in + QStringLiteral("31/03/2025") + out;
    QTest::newRow("arabic-indic digits")
        << QStringLiteral("حتى ٣١-١٢-٢٠٢٥")
        << QStringLiteral("حتى ") + in + QStringLiteral("٣١-١٢-٢٠٢٥") + out;
    QTest::newRow("name without a date")
        << QStringLiteral("سكر ٥ كيلو") << QStringLiteral("سكر ٥ كيلو");
}

// Beside Arabic words a date's parts would be laid out right to left ("31-12-2025" for
// 2025-12-31) on the page and in the window: each date keeps its own order.
void ReportWindowTest::cellsKeepTheirOrder()
{
    QFETCH(QString, cell);
    QFETCH(QString, shown);
    QCOMPARE(ReportTable::displayText(cell), shown);
}

QTEST_MAIN(ReportWindowTest)
#include "ReportWindowTest.moc"
