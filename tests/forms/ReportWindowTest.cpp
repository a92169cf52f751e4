// The report windows over the report fixture (tests/data/reports): the table the window shows is
// the report's, the card's chart follows the balance, a date that cannot be read is refused in
// Arabic, a code that is no item's gets a message and no card, a card is titled with its code as
// the items table shows it, and the main window's code box opens the card of its code from its
// context menu.
#include "forms/ReportWindow.h"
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
#include <QLineEdit>
#include <QLineSeries>
#include <QMenu>
#include <QTableWidget>
#include <QTest>

namespace {

std::unique_ptr<spreadsheet::Workbook> fixture()
{
    auto book =
        spreadsheet::Workbook::open(QStringLiteral(MAKHZAN_REPORTS_DATA "/reports.xlsx"), {});
    return book ? std::move(book).value() : nullptr;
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
    void unreadableDateRefused();
    void noCardOfACodeThatIsNoItem();
    void cardTitledWithTheCodeAsShown_data();
    void cardTitledWithTheCodeAsShown();
    void cardFromTheCodeBox();
};

void ReportWindowTest::windows_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<int>("valueColumn");
    QTest::addColumn<QStringList>("values"); // down that column
    QTest::addColumn<int>("chartPoints");    // -1: no chart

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
    QCOMPARE(line->count(), chartPoints);
    QCOMPARE(line->at(chartPoints - 1).y(), values[chartPoints].toDouble());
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

QTEST_MAIN(ReportWindowTest)
#include "ReportWindowTest.moc"
