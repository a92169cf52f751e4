// Workbooks that LibreOffice saved with formulas over the movements (a SUMIF per item; a summary
// sheet of names, 3-D and table references): a posting through the main window brings every
// formula up to date in the spreadsheet window, in `makhzan-tool export` and in the saved file,
// where LibreOffice computes the same values.
#include "FormSession.h"
#include "forms/Appearance.h"
#include "forms/DropDownCombo.h"
#include "forms/Form2.h"
#include "spreadsheet/book/Workbook.h"
#include "spreadsheet/crypto/EncryptedPackage.h"
#include "spreadsheet/model/Worksheet.h"
#include "spreadsheet/ui/SheetModel.h"
#include "spreadsheet/ui/SpreadsheetWindow.h"

#include "tests/support/TestProcess.h"
#include "tests/support/UserInput.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

using spreadsheet::Value;

class Form2FormulaTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { Appearance::apply(*qApp); }
    void postingUpdatesFormulas_data();
    void postingUpdatesFormulas();
    void removedMovementRowLeavesTheBalance();
    void summaryFollowsPosting_data();
    void summaryFollowsPosting();
    void postingsGrowTheMovementsTable_data();
    void postingsGrowTheMovementsTable();
};

void Form2FormulaTest::postingUpdatesFormulas_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("incoming");
    QTest::addColumn<QString>("outgoing");
    // items!H, I, J and L of the item's row and of the totals row (8), as the window shows them
    QTest::addColumn<int>("row");
    QTest::addColumn<QStringList>("itemFigures");
    QTest::addColumn<QStringList>("totals");

    // before: 35 has 120 in, 30 out, 2 incoming movements; totals 179 in, 50 out
    QTest::newRow("number code") << "35"
                                 << "5"
                                 << "2" << 2 << QStringList{"125", "32", "93", "3"}
                                 << QStringList{"184", "52", "132"};
    QTest::newRow("text code, other case")
        << "ab-66"
        << "0"
        << "7" << 3 << QStringList{"40", "22", "18", "1"} << QStringList{"179", "57", "122"};
}

void Form2FormulaTest::postingUpdatesFormulas()
{
    QFETCH(QString, code);
    QFETCH(QString, incoming);
    QFETCH(QString, outgoing);
    QFETCH(int, row);
    QFETCH(QStringList, itemFigures);
    QFETCH(QStringList, totals);

    QFile fixture(QStringLiteral(MAKHZAN_RECALC_DATA "/stock-sumif.xlsx"));
    QVERIFY(fixture.open(QIODevice::ReadOnly));
    auto book = spreadsheet::Workbook::fromPackage(fixture.readAll());
    QVERIFY(book.ok());
    FormSession s(std::move(book).value());
    Form2 &f = s.form();
    f.Combo1->setFocus();
    QTest::keyClick(f.Combo1, Qt::Key_A, Qt::ControlModifier);
    UserInput::type(f.Combo1, code);
    UserInput::type(f.Text4, QStringLiteral("2026-02-01"));
    UserInput::type(f.Text7, incoming);
    UserInput::type(f.Text8, outgoing);
    UserInput::press(f.Command3);
    QCOMPARE(s.boxes.told, QStringList{QStringLiteral("تمت العملية بنجاح")});

    spreadsheet::SpreadsheetWindow window(s.app());
    s.app()->setVisible(true);
    spreadsheet::SheetModel *items = window.model(1);
    QVERIFY(items);
    const auto shown = [&](int r, int firstColumn, int count) {
        QStringList out;
        for (int c = firstColumn; c < firstColumn + count; ++c)
            out << items->index(r - 1, c - 1).data(Qt::DisplayRole).toString();
        return out;
    };
    QCOMPARE(shown(row, 8, 3) + shown(row, 12, 1), itemFigures);
    QCOMPARE(shown(8, 8, 3), totals);

    // saved, then read by makhzan-tool in a process of its own
    QTemporaryDir dir;
    const QString saved = dir.filePath(QStringLiteral("saved.xlsx"));
    QVERIFY(s.book()->saveAs(saved, {}).ok());
    TestProcess::Options quick;
    quick.timeoutMs = 60'000;
    const TestProcess::Run tool = TestProcess::run(
        QStringLiteral(MAKHZAN_TOOL),
        {QStringLiteral("export"), saved, QStringLiteral("--sheet"), QStringLiteral("1")}, quick);
    QCOMPARE(tool.exitCode, 0);
    const QStringList lines = tool.out.split(u'\n');
    QVERIFY(lines.size() > 8);
    const QStringList fields = lines[row - 1].split(u',');
    QCOMPARE(fields.mid(7, 3) + fields.mid(11, 1), itemFigures);
    QCOMPARE(lines[7].split(u',').mid(7, 3), totals);

    // readers that do not compute see the values LibreOffice computes from the saved file
    TestProcess::Options slow;
    slow.timeoutMs = 300'000;
    const TestProcess::Run peer = TestProcess::run(
        QStringLiteral(MAKHZAN_PYTHON),
        {QStringLiteral(MAKHZAN_RECALC_DATA "/recalc_peer_check.py"), saved}, slow);
    const QByteArray report = (peer.out + peer.errors).toUtf8();
    if (peer.exitCode == 77)
        QSKIP(report.constData());
    QVERIFY2(peer.exitCode == 0, report.constData());
}

namespace {

// The movements sheet of a workbook as openpyxl reads it: one line a row, cells tab-separated.
QStringList movementsByOpenpyxl(const QString &path)
{
    TestProcess::Options options;
    options.timeoutMs = 60'000;
    const TestProcess::Run reader =
        TestProcess::run(QStringLiteral(MAKHZAN_PYTHON),
                         {QStringLiteral("-c"),
                          QStringLiteral("import sys, openpyxl\n"
                                         "ws = openpyxl.load_workbook(sys.argv[1])."
                                         "worksheets[1]\n"
                                         "for row in ws.iter_rows(values_only=True):\n"
                                         "    print('\\t'.join(str(v) for v in row))"),
                          path},
                         options);
    if (reader.exitCode != 0)
        return {reader.errors};
    return reader.out.split(u'\n', Qt::SkipEmptyParts);
}

} // namespace

// A mistaken movement removed in the spreadsheet window: the main window's balance follows at the
// next selection, the item's SUMIFs follow at once, and the saved file has the rows moved up.
void Form2FormulaTest::removedMovementRowLeavesTheBalance()
{
    const QString fixturePath = QStringLiteral(MAKHZAN_RECALC_DATA "/stock-sumif.xlsx");
    QFile fixture(fixturePath);
    QVERIFY(fixture.open(QIODevice::ReadOnly));
    auto book = spreadsheet::Workbook::fromPackage(fixture.readAll());
    QVERIFY(book.ok());
    FormSession s(std::move(book).value());
    Form2 &f = s.form();
    const auto select = [&](const QString &code) {
        f.Combo1->setFocus();
        QTest::keyClick(f.Combo1, Qt::Key_A, Qt::ControlModifier);
        UserInput::type(f.Combo1, code);
    };
    select(QStringLiteral("35"));
    QCOMPARE(f.Text6->text(), QStringLiteral("90")); // 100 + 20 in, 30 out

    spreadsheet::SpreadsheetWindow window(s.app());
    s.app()->setVisible(true);
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    window.setCurrentSheet(2);
    QTableView *moves = window.view(2);
    // row 4 is the outgoing 30 of item 35
    QCOMPARE(moves->model()->index(3, 4).data().toString(), QStringLiteral("30"));
    moves->setFocus();
    moves->setCurrentIndex(moves->model()->index(3, 1));
    QTest::keyClick(moves, Qt::Key_Minus, Qt::ControlModifier);
    QCOMPARE(moves->model()->index(3, 1).data().toString(), QStringLiteral("00042"));
    QCOMPARE(window.model(1)->index(1, 8).data().toString(), QStringLiteral("0")); // I2

    select(QStringLiteral("ab-66"));
    select(QStringLiteral("35"));
    QCOMPARE(f.Text6->text(), QStringLiteral("120"));

    QTemporaryDir dir;
    const QString saved = dir.filePath(QStringLiteral("saved.xlsx"));
    QVERIFY(s.book()->saveAs(saved, {}).ok());
    QStringList expected = movementsByOpenpyxl(fixturePath);
    QVERIFY(expected.size() > 4);
    expected.removeAt(3);
    QCOMPARE(movementsByOpenpyxl(saved), expected);
}

// The summary sheet of a shop workbook: names of the workbook and of the sheet, a 3-D sum, a
// table's columns, SUMPRODUCT, SUBTOTAL and AGGREGATE over the movements. The workbook is
// encrypted as the program keeps it; after a posting the window shows the new figures, and the
// saved file carries LibreOffice's values, save for a function the program does not compute
// and what reads it, which are saved without a value for the next program to compute.
void Form2FormulaTest::summaryFollowsPosting_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<QStringList>("uncomputed"); // summary cells the program cannot compute

    QTest::newRow("computed") << "shop-summary.xlsx" << QStringList{};
    QTest::newRow("unknown function")
        << "shop-summary-unknown.xlsx" << QStringList{QStringLiteral("B20"), QStringLiteral("B21")};
}

void Form2FormulaTest::summaryFollowsPosting()
{
    QFETCH(QString, fixture);
    QFETCH(QStringList, uncomputed);
    const QString password = QStringLiteral("دكان 2026");

    QFile plain(QStringLiteral(MAKHZAN_RECALC_DATA "/") + fixture);
    QVERIFY(plain.open(QIODevice::ReadOnly));
    const auto sealed = spreadsheet::crypto::encryptPackage(plain.readAll(), password);
    QVERIFY(sealed.ok());
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("zovil.dat"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(sealed.value()), sealed.value().size());
    file.close();
    auto book = spreadsheet::Workbook::open(path, password);
    QVERIFY(book.ok());
    FormSession s(std::move(book).value());
    Form2 &f = s.form();
    f.Combo1->setFocus();
    QTest::keyClick(f.Combo1, Qt::Key_A, Qt::ControlModifier);
    UserInput::type(f.Combo1, QStringLiteral("35"));
    UserInput::type(f.Text4, QStringLiteral("2026-02-01"));
    UserInput::type(f.Text7, QStringLiteral("5"));
    UserInput::type(f.Text8, QStringLiteral("40"));
    UserInput::press(f.Command3);
    QCOMPARE(s.boxes.told, QStringList{QStringLiteral("تمت العملية بنجاح")});

    spreadsheet::SpreadsheetWindow window(s.app());
    s.app()->setVisible(true);
    spreadsheet::SheetModel *summary = window.model(3);
    QVERIFY(summary);
    const auto shown = [&](const QString &cells) {
        QStringList out;
        for (const QString &cell : cells.split(u' ')) {
            const int row = cell.mid(1).toInt();
            const int column = cell[0].unicode() - u'A';
            out << summary->index(row - 1, column).data(Qt::DisplayRole).toString();
        }
        return out;
    };
    // before: 179 in, 50 out; item 35 has 120 in and 30 out, the largest outgoing is 30
    QCOMPARE(shown(QStringLiteral("B2 B3 B4 B5 B6 B7 B8 B9 B10")),
             (QStringList{"184", "90", "94", "125", "274", "184", "40", "40", "70"}));
    // the table's quantities, its prices' sum and 2.5 * 125 + 4 * 40 + 12.75 * 12
    QCOMPARE(shown(QStringLiteral("C13 C14 C15 B17 B18")),
             (QStringList{"125", "40", "12", "19.25", "625.5"}));
    for (const QString &cell : uncomputed)
        QCOMPARE(shown(cell), QStringList{QStringLiteral("#NAME?")});

    QVERIFY(s.book()->Save().ok());
    QStringList missing;
    for (const QString &cell : uncomputed)
        missing << QStringLiteral("ملخص!") + cell;
    TestProcess::Options slow;
    slow.timeoutMs = 300'000;
    const TestProcess::Run peer =
        TestProcess::run(QStringLiteral(MAKHZAN_PYTHON),
                         {QStringLiteral(MAKHZAN_RECALC_DATA "/recalc_peer_check.py"), path,
                          QStringLiteral("--password"), password,
                          QStringLiteral("--expect-missing"), missing.join(u',')},
                         slow);
    const QByteArray report = (peer.out + peer.errors).toUtf8();
    if (peer.exitCode == 77)
        QSKIP(report.constData());
    QVERIFY2(peer.exitCode == 0, report.constData());
}

void Form2FormulaTest::postingsGrowTheMovementsTable_data()
{
    QTest::addColumn<QString>("fixture");      // tests/data/tables
    QTest::addColumn<QStringList>("expected"); // table_peer_check.py's options for the saved file
    const QStringList sums = {QStringLiteral("--sum"), QStringLiteral("B1=205"),
                              QStringLiteral("--sum"), QStringLiteral("B2=30")};
    QTest::newRow("table") << "movements-table.xlsx"
                           << QStringList{QStringLiteral("--table"), QStringLiteral("Moves"),
                                          QStringLiteral("--ref"), QStringLiteral("A1:F8")} +
                                  sums;
    QTest::newRow("table with totals")
        << "movements-table-totals.xlsx"
        << QStringList{QStringLiteral("--table"), QStringLiteral("Moves"), QStringLiteral("--ref"),
                       QStringLiteral("A1:F9")} +
               sums;
    QTest::newRow("filter") << "movements-filter.xlsx"
                            << QStringList{QStringLiteral("--sheet-filter"),
                                           QStringLiteral("A1:F8")} +
                                   sums;
}

// Two postings through the main window under movements kept in a table (with or without a totals
// row) or under a filter, then an encrypted save: openpyxl reads the grown table and filter, and
// LibreOffice sums the table's columns with the two new movements in.
void Form2FormulaTest::postingsGrowTheMovementsTable()
{
    QFETCH(QString, fixture);
    QFETCH(QStringList, expected);
    QFile file(QStringLiteral(MAKHZAN_TABLES_DATA "/") + fixture);
    QVERIFY(file.open(QIODevice::ReadOnly));
    auto book = spreadsheet::Workbook::fromPackage(file.readAll());
    QVERIFY(book.ok());
    FormSession s(std::move(book).value());
    Form2 &f = s.form();
    for (const QString &incoming : {QStringLiteral("10"), QStringLiteral("20")}) {
        f.Combo1->setFocus();
        QTest::keyClick(f.Combo1, Qt::Key_A, Qt::ControlModifier);
        UserInput::type(f.Combo1, QStringLiteral("35"));
        UserInput::type(f.Text4, QStringLiteral("2026-02-01"));
        UserInput::type(f.Text7, incoming);
        UserInput::press(f.Command3);
    }
    QCOMPARE(s.boxes.told, QStringList(2, QStringLiteral("تمت العملية بنجاح")));

    QTemporaryDir dir;
    const QString saved = dir.filePath(QStringLiteral("saved.xlsx"));
    const QString password = QStringLiteral("58402638514");
    QVERIFY(s.book()->saveAs(saved, password).ok());
    TestProcess::Options slow;
    slow.timeoutMs = 300'000;
    const TestProcess::Run peer =
        TestProcess::run(QStringLiteral(MAKHZAN_PYTHON),
                         QStringList{QStringLiteral(MAKHZAN_TABLES_DATA "/table_peer_check.py"),
                                     saved, QStringLiteral("--password"), password} +
                             expected,
                         slow);
    const QByteArray report = (peer.out + peer.errors).toUtf8();
    if (peer.exitCode == 77)
        QSKIP(report.constData());
    QVERIFY2(peer.exitCode == 0, report.constData());
}

QTEST_MAIN(Form2FormulaTest)
#include "Form2FormulaTest.moc"
