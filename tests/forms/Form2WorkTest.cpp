// The main window at work over a workbook in memory: the load, choosing an item by typing and by
// picking, the item figures, posting a movement, and pastes longer than a cell holds.
#include "FormSession.h"
#include "forms/Appearance.h"
#include "forms/DropDownCombo.h"
#include "forms/Form2.h"
#include "spreadsheet/base/Error.h"
#include "spreadsheet/book/Workbook.h"
#include "spreadsheet/model/CellAddress.h"
#include "spreadsheet/model/Worksheet.h"
#include "workbook/StockError.h"

#include "tests/support/UserInput.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using spreadsheet::ErrorCode;
using spreadsheet::kMaxTextLength;
using spreadsheet::Value;

namespace {

// Drives the main window against an in-memory workbook built by FormSession, which also records
// each write to the selection cell (selectionWrites) and each message-box text (boxes.told).
// UserInput sends keys, picks and presses the way a user would. Each data-driven test gets its
// rows from the matching _data slot, and each case starts from a fresh session. Expected messages
// are built from the program's own error classes instead of copied text. kDone is the text told
// after a posting succeeds.
const QString kDone = QStringLiteral("تمت العملية بنجاح");
// The text begins with CR LF, and comparisons are exact, so that line break is part of what the
// refused posting must show.
const QString kMissingData = QStringLiteral("\r\nيجب ادخال جميع البيانات");

// Builds an Error with an empty second part and takes its message, so expectations follow that
// class's wording.
QString message(ErrorCode code)
{
    return spreadsheet::Error{code, {}}.message();
}

// Takes the text from stockError, the same way the other overload does for ErrorCode.
QString message(StockError code)
{
    return stockError(code).message();
}

// Three items, one of them with a text code, and a title and header texts.
SheetCells itemTable()
{
    // The codes sit in b2..b4 with their names beside them, so the list reads 1001, 2000, A7.
    // Tests that need a name look up 1001 as سكر, 2000 as أرز and A7 as خيط.
    return {{"a1", "مخزن الأمل"}, {"a2", "شارع النيل"}, {"a3", "الفرع الأول"}, {"a5", "2024"},
            {"a6", "هاتف"},       {"b1", "الكود"},      {"c1", "الاسم"},       {"b2", "1001"},
            {"c2", "سكر"},        {"b3", "2000"},       {"c3", "أرز"},         {"b4", "A7"},
            {"c4", "خيط"}};
}

// Turns recorded Values into their display text so they can be compared with a QStringList.
QStringList texts(const QList<spreadsheet::Value> &values)
{
    QStringList out;
    for (const spreadsheet::Value &v : values)
        out.append(v.toText());
    return out;
}

// The box order is date, code, name, balance, incoming, outgoing and balance after, as the other
// tests read Text4 through Text9.
QStringList boxes(Form2 &f)
{
    return {f.Text4->text(), f.Combo1->currentText(), f.Text5->text(), f.Text6->text(),
            f.Text7->text(), f.Text8->text(),         f.Text9->text()};
}

} // namespace

// QtTest runs the private slots in the order they are declared, and feeds each test the rows of
// the _data slot that shares its name.
class Form2WorkTest : public QObject
{
    Q_OBJECT
private slots:
    // Runs once before any test, so every form built later is created under the applied
    // appearance.
    void initTestCase() { Appearance::apply(*qApp); }

    void load_data();
    void load();
    void typingSelectsAfterEveryKey();
    void picking_data();
    void picking();
    void typingPassesOverFailuresPickingReportsThem();
    void wheelPicksOnlyWithTheFocus();
    void figures_data();
    void figures();
    void names_data();
    void names();
    void posting_data();
    void posting();
    void secondPressRefused();
    void overflowLeavesTheProgramRunning();
    void longPastes_data();
    void longPastes();
};

void Form2WorkTest::load_data()
{
    QTest::addColumn<SheetCells>("items");
    QTest::addColumn<QStringList>("entries");
    // The list runs from row 2 down to the last filled code. A gap becomes an empty entry and a
    // repeated code stays: b2, b4 and b5 give four entries.
    QTest::newRow("gap, text code and repeat")
        << SheetCells{{"b2", "1001"}, {"b4", "A7"}, {"b5", "1001"}}
        << QStringList{"1001", "", "A7", "1001"};
    // With no code below row 1 the list holds two entries, row 1's text and row 2's, as this row
    // and the next expect.
    QTest::newRow("empty column under a heading")
        << SheetCells{{"b1", "الكود"}} << QStringList{"الكود", ""};
    QTest::newRow("empty column") << SheetCells{} << QStringList{"", ""};
    QTest::newRow("code far below the table") << SheetCells{{"b2", "1001"}, {"b8", "2000"}}
                                              << QStringList{"1001", "", "", "", "", "", "2000"};
    // Numbers are listed in their plain form, so 01001 becomes 1001 and 1.50 becomes 1.5.
    QTest::newRow("numeric code in its plain form")
        << SheetCells{{"b2", "01001"}, {"b3", "1.50"}} << QStringList{"1001", "1.5"};
}

void Form2WorkTest::load()
{
    QFETCH(SheetCells, items);
    QFETCH(QStringList, entries);
    // The header cells are added to each row's codes. The numeric a3 must show as 12.5, and a4
    // holds a text the expected boxes never contain.
    items += SheetCells{{"a1", "مخزن الأمل"},
                        {"a2", "شارع النيل"},
                        {"a3", "12.50"},
                        {"a4", "لا يظهر"},
                        {"a6", "هاتف"}};
    FormSession s(items, {});
    Form2 &f = s.form();
    QStringList listed;
    for (int i = 0; i < f.Combo1->count(); ++i)
        listed.append(f.Combo1->itemText(i));
    QCOMPARE(listed, entries);
    QCOMPARE(f.Label8->text(), QStringLiteral("مخزن الأمل"));
    QCOMPARE((QStringList{f.Text2->text(), f.Text3->text(), f.Text12->text(), f.Text13->text()}),
             (QStringList{"شارع النيل", "12.5", "", "هاتف"}));
    // The load neither changes the code box nor runs a selection.
    QCOMPARE(boxes(f), (QStringList{"", "1001", "", "", "", "", ""}));
    QVERIFY(s.selectionWrites.isEmpty());
    // Row 2, column 11 is what these tests call the selection cell; the load must leave it empty.
    QVERIFY(s.items()->value(2, 11).isEmpty());
    QVERIFY(s.boxes.told.isEmpty());
}

void Form2WorkTest::typingSelectsAfterEveryKey()
{
    FormSession s(itemTable(), {{"b2", "1001"}, {"d2", "7"}});
    Form2 &f = s.form();
    f.Combo1->setFocus();
    // Ctrl+A selects the design text so the typed code replaces it instead of adding to it.
    QTest::keyClick(f.Combo1, Qt::Key_A, Qt::ControlModifier);
    UserInput::type(f.Combo1, QStringLiteral("1001"));
    // One write per key with the partial code, so 1, 10, 100 and then 1001.
    QCOMPARE(texts(s.selectionWrites), (QStringList{"1", "10", "100", "1001"}));
    QVERIFY(s.items()->value(2, 11).isNumber());
    QCOMPARE(f.Text6->text(), QStringLiteral("7"));
    // d2 is 7 in, so the balance is 7. With no incoming or outgoing typed, the balance after
    // equals it.
    QCOMPARE(f.Text9->text(), QStringLiteral("7"));
    QCOMPARE(f.Text5->text(), QStringLiteral("سكر"));
    QVERIFY(s.boxes.told.isEmpty());
}

void Form2WorkTest::picking_data()
{
    using By = UserInput::PickBy;
    QTest::addColumn<int>("entry");
    QTest::addColumn<By>("by");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("balance");
    QTest::addColumn<QStringList>("shown");
    const QStringList lookupFailed{message(ErrorCode::LookupFailed)};
    for (const auto &[how, by] :
         {std::pair{"clicked", By::Mouse}, std::pair{"by keys", By::Keys}}) {
        // Indexes refer to the list picking() builds: 0 is the empty b2, 1 is 2000, 2 is A7 and 3
        // is 1001. 2000 has 3 out in e2, which gives the balance -3.
        QTest::addRow("an item, %s", how) << 1 << by << "أرز"
                                          << "-3" << QStringList{};
        QTest::addRow("an item with a text code, %s", how) << 2 << by << "خيط"
                                                           << "0" << QStringList{};
        // The empty entry of a gap in the code column: the look-up finds nothing.
        QTest::addRow("an entry the table cannot place, %s", how) << 0 << by << ""
                                                                  << "0" << lookupFailed;
    }
    // The row with the down arrow starts from the typed 1001 like the others; UserInput decides
    // how entry 0 is reached.
    QTest::newRow("the down arrow on the closed list") << 0 << By::ArrowOnClosedList << ""
                                                       << "0" << lookupFailed;
}

void Form2WorkTest::picking()
{
    QFETCH(int, entry);
    QFETCH(UserInput::PickBy, by);
    QFETCH(QString, name);
    QFETCH(QString, balance);
    QFETCH(QStringList, shown);
    SheetCells items = itemTable();
    // The first item moved down, leaving a gap at the top of the code column.
    items.removeIf([](const CellEntry &c) { return c.address == "b2" || c.address == "c2"; });
    items += SheetCells{{"b5", "1001"}, {"c5", "سكر"}};
    FormSession s(items, {{"b2", "2000"}, {"e2", "3"}});
    Form2 &f = s.form();
    // Start from an item on view, so that a name left over would show.
    f.Combo1->setFocus();
    QTest::keyClick(f.Combo1, Qt::Key_A, Qt::ControlModifier);
    UserInput::type(f.Combo1, QStringLiteral("1001"));
    QCOMPARE(f.Text5->text(), QStringLiteral("سكر"));
    // Only the writes the pick itself makes are counted from here on.
    s.selectionWrites.clear();

    QVERIFY(UserInput::pick(f.Combo1, entry, by));
    const QString code = f.Combo1->itemText(entry);
    QCOMPARE(f.Combo1->currentText(), code);
    // The click handler alone ran, once: one write of the selection cell.
    QCOMPARE(texts(s.selectionWrites), QStringList{code});
    QCOMPARE(f.Text5->text(), name);
    QCOMPARE(f.Text6->text(), balance);
    QCOMPARE(f.Text9->text(), balance);
    QCOMPARE(s.boxes.told, shown);
    // A failed look-up is reported, but the window stays open.
    QVERIFY(f.isVisible());
}

void Form2WorkTest::typingPassesOverFailuresPickingReportsThem()
{
    // An error value among the quantities of item 80: its balance cannot be computed.
    SheetCells items = itemTable();
    // This makes the list 1001, 2000, A7, the empty b5 and then 80 at index 4.
    items += SheetCells{{"b6", "80"}, {"c6", "ملح"}};
    FormSession s(items, {{"b2", "8"},
                          {"d2", "5"},
                          {"b3", "80"},
                          {"d3", spreadsheet::Value::error(QStringLiteral("#N/A"))}});
    Form2 &f = s.form();
    f.Combo1->setFocus();
    // Retyping 80 passes through 8 first, whose balance is the 5 from d2.
    UserInput::retype(f.Combo1, QStringLiteral("80"));
    // The balance step for 80 is passed over without a word, leaving the balance of 8 on view;
    // the name step still runs.
    QCOMPARE(texts(s.selectionWrites), (QStringList{"8", "80"}));
    QCOMPARE(f.Text6->text(), QStringLiteral("5"));
    QCOMPARE(f.Text5->text(), QStringLiteral("ملح"));
    QVERIFY(s.boxes.told.isEmpty());
    // Picked from the list, the same failure is reported and the handler stops; the item on
    // view before (1001, sugar) leaves neither its name nor its figures beside the new code,
    // where a posting would write them.
    UserInput::retype(f.Combo1, QStringLiteral("1001"));
    QCOMPARE(f.Text5->text(), QStringLiteral("سكر"));
    UserInput::type(f.Text7, QStringLiteral("2"));
    // Index 4 is code 80 in this list.
    QVERIFY(UserInput::pick(f.Combo1, 4));
    QCOMPARE(s.boxes.told, QStringList{message(ErrorCode::TypeMismatch)});
    QCOMPARE(f.Combo1->currentText(), QStringLiteral("80"));
    QCOMPARE(f.Text5->text(), QString());
    QCOMPARE(f.Text6->text(), QString());
    // The balance after stays 2, the same figure that 1001, with no movements and 2 incoming,
    // already gave.
    QCOMPARE(f.Text9->text(), QStringLiteral("2"));
    QVERIFY(f.isVisible());
}

namespace {

// Sends one wheel event straight to the widget's centre. Each step is -120, one standard notch,
// and negative means downward. The event is delivered whatever widget has the focus.
void turnWheel(QWidget *w, int steps)
{
    const QPointF at(w->width() / 2.0, w->height() / 2.0);
    QWheelEvent e(at, w->mapToGlobal(at), QPoint(), QPoint(0, -120 * steps), Qt::NoButton,
                  Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(w, &e);
}

} // namespace

void Form2WorkTest::wheelPicksOnlyWithTheFocus()
{
    // 2000 has 4 incoming in d3, so once it is picked the balance is 4.
    FormSession s(itemTable(), {{"b3", "2000"}, {"d3", "4"}});
    Form2 &f = s.form();
    f.Text7->setFocus();
    QVERIFY(QTest::qWaitFor([&] { return f.Text7->hasFocus(); }));
    // Scrolling past the closed box: nothing picked, no selection, the focus where it was.
    turnWheel(f.Combo1, 1);
    QCOMPARE(f.Combo1->currentText(), QStringLiteral("1001"));
    QVERIFY(s.selectionWrites.isEmpty());
    QVERIFY(f.Text7->hasFocus());
    // In the box the user works in, the wheel steps through the list as a pick.
    f.Combo1->setFocus();
    QVERIFY(QTest::qWaitFor([&] { return f.Combo1->hasFocus(); }));
    turnWheel(f.Combo1, 1);
    turnWheel(f.Combo1, 1);
    // The design text 1001 is not a list position. The first notch lands on 1001 and writes it,
    // and the second moves on to 2000.
    QCOMPARE(f.Combo1->currentText(), QStringLiteral("2000"));
    QCOMPARE(texts(s.selectionWrites), (QStringList{"1001", "2000"}));
    QCOMPARE(f.Text5->text(), QStringLiteral("أرز"));
    QCOMPARE(f.Text6->text(), QStringLiteral("4"));
}

void Form2WorkTest::figures_data()
{
    QTest::addColumn<SheetCells>("movements");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("incoming");
    QTest::addColumn<QString>("outgoing");
    QTest::addColumn<QString>("balance");
    QTest::addColumn<QString>("after");
    // For 1001 the incoming is 6 + 4 = 10 and the outgoing is 1 + 3 = 4, so the balance is 6. The
    // 50 belongs to 2000 and counts for nothing here.
    const SheetCells tenInFourOut = {{"b2", "1001"}, {"d2", "6"},    {"b3", "2000"},
                                     {"d3", "50"},   {"b4", "1001"}, {"d4", "4"},
                                     {"e4", "1"},    {"b5", "1001"}, {"e5", "3"}};
    QTest::newRow("incoming 10, outgoing 4") << tenInFourOut << "1001"
                                             << ""
                                             << ""
                                             << "6"
                                             << "6";
    // Typed figures add to the balance after only: 6 + 5 - 2 = 9.
    QTest::newRow("then 5 in and 2 out") << tenInFourOut << "1001"
                                         << "5"
                                         << "2"
                                         << "6"
                                         << "9";
    QTest::newRow("no movements") << tenInFourOut << "A7"
                                  << ""
                                  << ""
                                  << "0"
                                  << "0";
    // Rows 2500 and 90000 count too, so 1 + 7 - 2 = 6.
    QTest::newRow("movements below row 2000")
        << SheetCells{{"b2", "1001"}, {"d2", "1"},        {"b2500", "1001"},
                      {"d2500", "7"}, {"b90000", "1001"}, {"e90000", "2"}}
        << "1001"
        << ""
        << ""
        << "6"
        << "6";
    // The text "5 kg" in the quantity column is skipped, so only d3 counts, giving 3.
    QTest::newRow("text quantities add nothing")
        << SheetCells{{"b2", "1001"}, {"d2", "5 kg"}, {"b3", "1001"}, {"d3", "3"}} << "1001"
        << ""
        << ""
        << "3"
        << "3";
    // Typed input, unlike cell text, reads its leading digits, so 12abc counts 12.
    QTest::newRow("12abc counts 12") << SheetCells{} << "1001"
                                     << "12abc"
                                     << ""
                                     << "0"
                                     << "12";
    // The digits read as 12 in and 3 out, so the balance after is 0 + 12 - 3 = 9.
    QTest::newRow("Arabic-Indic digits") << SheetCells{} << "1001"
                                         << "١٢"
                                         << "٣"
                                         << "0"
                                         << "9";
}

void Form2WorkTest::figures()
{
    QFETCH(SheetCells, movements);
    QFETCH(QString, code);
    QFETCH(QString, incoming);
    QFETCH(QString, outgoing);
    QFETCH(QString, balance);
    QFETCH(QString, after);
    FormSession s(itemTable(), movements);
    Form2 &f = s.form();
    f.Combo1->setFocus();
    QTest::keyClick(f.Combo1, Qt::Key_A, Qt::ControlModifier);
    UserInput::type(f.Combo1, code);
    UserInput::type(f.Text7, incoming);
    UserInput::type(f.Text8, outgoing);
    QCOMPARE(f.Text6->text(), balance);
    QCOMPARE(f.Text9->text(), after);
    QVERIFY(s.boxes.told.isEmpty());
}

void Form2WorkTest::names_data()
{
    QTest::addColumn<QStringList>("typed"); // codes typed one after another
    QTest::addColumn<QString>("name");
    QTest::newRow("a code of the table") << QStringList{"2000"} << QStringLiteral("أرز");
    // Only an exact code gives a name: 1500 lies between 1001 and 2000 and finds none.
    QTest::newRow("a code between two codes") << QStringList{"1001", "1500"} << QString();
    QTest::newRow("a code below the first code") << QStringList{"2000", "999"} << QString();
    // The match ignores case, so a7 finds A7.
    QTest::newRow("a text code, any case") << QStringList{"1001", "a7"} << QStringLiteral("خيط");
    QTest::newRow("the code emptied") << QStringList{"1001", ""} << QString();
}

void Form2WorkTest::names()
{
    QFETCH(QStringList, typed);
    QFETCH(QString, name);
    FormSession s(itemTable(), {});
    Form2 &f = s.form();
    // The keys are lower case because the check below lowers the code it reads.
    const QHash<QString, QString> names = {{"1001", "سكر"}, {"2000", "أرز"}, {"a7", "خيط"}};
    // Whenever a name is on view, it is the name of the code in the selection cell.
    QStringList wrong;
    // Runs on every change of the name box, so a name left over from an earlier code is caught
    // even when a later step overwrites it.
    connect(f.Text5, &QLineEdit::textChanged, this, [&](const QString &shown) {
        const QString code = s.items()->value(2, 11).toText().toLower();
        if (!shown.isEmpty() && names.value(code) != shown)
            wrong.append(code + QLatin1Char(':') + shown);
    });
    f.Combo1->setFocus();
    for (const QString &code : typed)
        UserInput::retype(f.Combo1, code);
    // On failure the message lists each mismatch as code:name.
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QLatin1Char(' '))));
    QCOMPARE(f.Text5->text(), name);
    QVERIFY(s.boxes.told.isEmpty());
}

void Form2WorkTest::posting_data()
{
    QTest::addColumn<SheetCells>("movements");
    QTest::addColumn<QString>("date");
    QTest::addColumn<int>("row"); // 0: nothing written
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<QList<Value>>("posted"); // A to F of the new row

    // Item 1001 (sugar), 5 in and 2 out, as every case types them.
    const Value code = Value::number(1001);
    const Value sugar = Value::text(QStringLiteral("سكر"));
    const Value in = Value::number(5);
    const Value out = Value::number(2);
    const Value date = Value::text(QStringLiteral("2024/01/05"));
    const SheetCells full = {{"b2", "1001"}, {"d2", "10"}};
    // First free row is 2, and the balance after is 0 + 5 - 2 = 3.
    QTest::newRow("first movement") << SheetCells{} << "2024/01/05" << 2 << QStringList{kDone}
                                    << QList<Value>{date, code, sugar, in, out, Value::number(3)};
    QTest::newRow("below the headings")
        << SheetCells{{"a1", "التاريخ"}, {"b1", "الكود"}} << "2024/01/05" << 2 << QStringList{kDone}
        << QList<Value>{date, code, sugar, in, out, Value::number(3)};
    // A balance of 10 - 4 before the posting.
    QTest::newRow("below a last row whose date was emptied")
        << SheetCells{{"a2", "2024/01/01"}, {"b2", "1001"}, {"d2", "10"},
                      {"b3", "1001"},       {"e3", "4"},    {"f3", "6"}}
        << "٥ يناير" << 4 << QStringList{kDone}
        << QList<Value>{
               Value::text(QStringLiteral("٥ يناير")), code, sugar, in, out, Value::number(9)};
    // A single space counts as a date and is stored as typed.
    QTest::newRow("a blank date is a date")
        << SheetCells{} << " " << 2 << QStringList{kDone}
        << QList<Value>{Value::text(QStringLiteral(" ")), code, sugar, in, out, Value::number(3)};
    // The rows with nothing written use the full table so that any write would show in the
    // revision.
    QTest::newRow("empty date") << full << "" << 0 << QStringList{kMissingData} << QList<Value>{};
    // A cell in row 1,048,576 leaves no free row, so the posting is refused as TableFull.
    QTest::newRow("full table") << SheetCells{{"c1048576", "آخر صف"}} << "2024/01/05" << 0
                                << QStringList{message(StockError::TableFull)} << QList<Value>{};
}

void Form2WorkTest::posting()
{
    QFETCH(SheetCells, movements);
    QFETCH(QString, date);
    QFETCH(int, row);
    QFETCH(QStringList, shown);
    QFETCH(QList<Value>, posted);
    FormSession s(itemTable(), movements);
    Form2 &f = s.form();
    f.Combo1->setFocus();
    QTest::keyClick(f.Combo1, Qt::Key_A, Qt::ControlModifier);
    UserInput::type(f.Combo1, QStringLiteral("1001"));
    UserInput::type(f.Text4, date);
    UserInput::type(f.Text7, QStringLiteral("5"));
    UserInput::type(f.Text8, QStringLiteral("2"));
    // A snapshot of the boxes, the last row and the revision lets a refused posting be checked for
    // changing nothing.
    const QStringList before = boxes(f);
    const int lastRow = s.movements()->lastRow();
    const quint64 revision = s.book()->revision();
    // Only the messages from the press itself are compared.
    s.boxes.told.clear();

    UserInput::press(f.Command3);

    QCOMPARE(s.boxes.told, shown);
    if (row == 0) {
        QCOMPARE(boxes(f), before);
        QCOMPARE(s.book()->revision(), revision);
        QCOMPARE(s.movements()->lastRow(), lastRow);
        return;
    }
    // The six cells: date, code, name, incoming, outgoing and balance after, as typed input.
    QList<Value> cells;
    for (int column = 1; column <= 6; ++column)
        cells.append(s.movements()->value(row, column));
    QCOMPARE(cells, posted);
    QCOMPARE(s.movements()->lastRow(), row);
    // Every box emptied, the balance after recomputed from nothing, the selection cell empty.
    QCOMPARE(boxes(f), (QStringList{"", "", "", "", "", "", "0"}));
    QVERIFY(s.items()->value(2, 11).isEmpty());
    // The workbook is marked unsaved after a successful posting.
    QVERIFY(!s.book()->Saved());
}

void Form2WorkTest::secondPressRefused()
{
    FormSession s(itemTable(), {});
    Form2 &f = s.form();
    // No code is typed or picked, so no selection runs before the press.
    UserInput::type(f.Text4, QStringLiteral("2024/01/05"));
    UserInput::press(f.Command3);
    // Posted straight after the start: the design code 1001 and nothing else.
    QCOMPARE(s.text(s.movements(), QStringLiteral("b2")), QStringLiteral("1001"));
    // c2, the name cell, stays empty because no look-up ran.
    QVERIFY(s.movements()->value(2, 3).isEmpty());
    // The first posting emptied the date, so the second press is refused with the missing-data
    // message and writes no row.
    UserInput::press(f.Command3);
    QCOMPARE(s.boxes.told, (QStringList{kDone, kMissingData}));
    QCOMPARE(s.movements()->lastRow(), 2);
}

void Form2WorkTest::overflowLeavesTheProgramRunning()
{
    FormSession s(itemTable(), {{"b2", "1001"}, {"d2", "4"}});
    Form2 &f = s.form();
    const quint64 revision = s.book()->revision();
    // The balance 4 plus 1e308 shows as 1E+308, since the 4 is lost to rounding.
    UserInput::type(f.Text7, QStringLiteral("1e308"));
    // 1e308 + 1e308 is beyond the largest double, so the step reports Overflow.
    UserInput::retype(f.Text6, QStringLiteral("1e308"));
    QCOMPARE(s.boxes.told, QStringList{message(ErrorCode::Overflow)});
    // The failed step wrote nothing: the balance after keeps its last value.
    QCOMPARE(f.Text9->text(), QStringLiteral("1E+308"));
    QCOMPARE(s.book()->revision(), revision);
    // The program goes on: the window works and a movement still posts.
    UserInput::retype(f.Text7, QStringLiteral("1"));
    // 1e308 + 1 rounds back to 1e308, so the box shows the same text after a working step.
    QCOMPARE(f.Text9->text(), QStringLiteral("1E+308"));
    UserInput::type(f.Text4, QStringLiteral("2024/01/05"));
    UserInput::press(f.Command3);
    QCOMPARE(s.boxes.told.last(), kDone);
    // The new movement goes below row 2, and its incoming is the typed 1.
    QCOMPARE(s.text(s.movements(), QStringLiteral("d3")), QStringLiteral("1"));
}

void Form2WorkTest::longPastes_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<bool>("overSelection"); // else after what the box holds
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<bool>("taken");
    const QString letters = QString(100'000, QLatin1Char('k'));
    // U+1F600 takes two UTF-16 units, so the pair adds 2 to the length.
    const QString pair = QStringLiteral("\U0001F600");
    // Length kMaxTextLength + 1, with the pair's second unit past the limit.
    const QString pairAcrossLimit = QString(kMaxTextLength - 1, QLatin1Char('x')) + pair;
    // Length exactly kMaxTextLength, which fits.
    const QString pairAtLimit = QString(kMaxTextLength - 2, QLatin1Char('x')) + pair;
    QTest::newRow("100,000 characters in the date") << "Text4" << true << letters << false;
    QTest::newRow("100,000 characters in the code") << "Combo1" << true << letters << false;
    QTest::newRow("a pair across the limit") << "Text4" << true << pairAcrossLimit << false;
    QTest::newRow("a pair ending at the limit") << "Text4" << true << pairAtLimit << true;
    // The box already holds the 10 characters of 2024/01/05, so a paste of kMaxTextLength after
    // them goes over the limit.
    QTest::newRow("too long with what the box holds") << "Text4" << false << pairAtLimit << false;
}

// A paste longer than a cell holds is refused whole and said so; one that fits goes in whole.
void Form2WorkTest::longPastes()
{
    QFETCH(QString, box);
    QFETCH(bool, overSelection);
    QFETCH(QString, pasted);
    QFETCH(bool, taken);
    FormSession s(itemTable(), {});
    Form2 &f = s.form();
    // The box is found by object name, so the data names must match the form's widget names.
    QWidget *target = f.findChild<QWidget *>(box);
    QVERIFY(target);
    // For the combo box the text lives in its line edit; keys still go to the combo box itself.
    QLineEdit *edit = box == QLatin1String("Combo1") ? f.Combo1->lineEdit() : f.Text4;
    if (edit == f.Text4)
        edit->setText(QStringLiteral("2024/01/05"));
    const QString before = edit->text();
    target->setFocus();
    // Ctrl+A makes the paste replace everything, while End puts it after the existing text.
    QTest::keyClick(target, overSelection ? Qt::Key_A : Qt::Key_End,
                    overSelection ? Qt::ControlModifier : Qt::NoModifier);
    QGuiApplication::clipboard()->setText(pasted);
    QTest::keyClick(target, Qt::Key_V, Qt::ControlModifier);
    // Lets queued handling of the paste, including any message, finish before the checks.
    QCoreApplication::processEvents();

    QCOMPARE(edit->text(), taken ? pasted : before);
    QCOMPARE(s.boxes.told, taken ? QStringList() : QStringList{message(ErrorCode::TextTooLong)});
}

// QTEST_MAIN creates the QApplication and runs the slots. The moc include is needed because the
// Q_OBJECT class is declared in this file.
QTEST_MAIN(Form2WorkTest)
#include "Form2WorkTest.moc"
