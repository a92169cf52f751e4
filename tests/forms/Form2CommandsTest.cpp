// The main window's commands: adding an item, editing the header texts, the summary refresh and
// the spreadsheet window, saving, and every way of leaving the program.
#include "BookBuilder.h"
#include "FormSession.h"
#include "forms/Appearance.h"
#include "forms/DropDownCombo.h"
#include "forms/Form2.h"
#include "forms/MessageBox.h"
#include "forms/ReportWindow.h"
#include "spreadsheet/base/Error.h"
#include "spreadsheet/book/Workbook.h"
#include "spreadsheet/model/Worksheet.h"
#include "spreadsheet/recovery/RecoveryJournal.h"
#include "spreadsheet/ui/SheetModel.h"
#include "spreadsheet/ui/SpreadsheetWindow.h"
#include "spreadsheet/ui/WorkProgress.h"
#include "workbook/Settings.h"
#include "workbook/StockError.h"
#include "workbook/StockSession.h"

#include "tests/support/ProgressWatch.h"
#include "tests/support/SavePrompts.h"
#include "tests/support/UserInput.h"
#include "tests/support/WindowOnFile.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWindow>

#ifdef Q_OS_UNIX
#include <csignal>
#include <sys/resource.h>
#endif

using spreadsheet::ErrorCode;
using spreadsheet::SpreadsheetWindow;
using spreadsheet::Value;
using spreadsheet::WorkProgress;

namespace {

// The message expected in boxes.told after an item is added or a posting is made; newItem,
// cancelKeepsTheBoxes and journalFailureSaidFirst compare whole texts against it, so any change to
// the program's wording must be made here too.
const QString kDone = QStringLiteral("تمت العملية بنجاح");
const QString kEdited = QStringLiteral("تم التعديل بنجاح");
// The text starts with a CR LF pair, and the refusals are compared as whole strings, so the prefix
// is part of what must match: the same text without it would fail refusals and newItem.
const QString kMissingData = QStringLiteral("\r\nيجب ادخال جميع البيانات");
// FileSession encrypts the workbook file with this password, and failedHeaderSave and
// journalFailureSaidFirst open or attach to that same file with it, so every use must stay the
// same value.
const QString kPassword = QStringLiteral("كلمة-سر ٢٠٢٤");

// Builds an Error with the code and an empty detail and takes its text, so a test compares with
// whatever the program shows for that code instead of holding a copy of the wording.
QString message(ErrorCode code)
{
    return spreadsheet::Error{code, {}}.message();
}

// The same for the stock errors, through stockError(); newItem uses it for the duplicate-code and
// full-table refusals.
QString message(StockError code)
{
    return stockError(code).message();
}

// Reads the combo's item texts in list order; newItem takes the list before and after adding, so
// any change to the entries or their order shows up as a difference.
QStringList entries(const DropDownCombo *combo)
{
    QStringList out;
    for (int i = 0; i < combo->count(); ++i)
        out.append(combo->itemText(i));
    return out;
}

// An unreadable or vanished file yields the marker "#missing" rather than an empty array, so a
// file that disappeared never compares equal to one that was empty.
QByteArray bytesOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("#missing");
}

// The panel filled in by the user and added.
void addItem(Form2 &f, const QString &code, const QString &name)
{
    // Command9 shows Frame1, Text10 takes the code and Text11 the name, and Command10 confirms. An
    // empty code is typed as an empty string, which is how the refusal of a missing code is
    // produced.
    UserInput::press(f.Command9);
    UserInput::type(f.Text10, code);
    UserInput::type(f.Text11, name);
    UserInput::press(f.Command10);
}

// Runs `act` inside the application's event loop, as a click or a close arrives in the program.
// A step that ends the program makes the loop return 0; otherwise an event posted after it makes
// the loop return 1.
int runInEventLoop(const std::function<void()> &act)
{
    QObject guard; // takes any event still pending along when the test goes on
    // A zero-delay timer fires only once exec() below is running, so act runs inside the event
    // loop, in the same way a real click or close would arrive.
    QTimer::singleShot(0, &guard, [&] {
        act();
        // Queued only after act returns. If act has already ended the loop with 0, exec returns
        // that code and this timer is dropped along with guard. Otherwise it stops the loop with
        // 1, which exitPaths and handOver read as "the program kept running".
        QTimer::singleShot(0, &guard, [] { QCoreApplication::exit(1); });
    });
    // Blocks until one of the two exits above; the code it returns is the test's evidence of
    // whether the program quit.
    return QCoreApplication::exec();
}

// Header texts in a1 to a6 (a1 fills Label8; a2, a3, a5 and a6 fill the four header boxes), codes
// in column B and names in column C from row 2. The last item is in row 3, so the next free item
// row is 4, which addUnsavedItem and the onDisk(1, "b4") checks depend on.
const SheetCells kItems = {{"a1", "مخزن الأمل"}, {"a2", "شارع النيل"}, {"a3", "12.50"},
                           {"a5", "2024"},       {"a6", "هاتف"},       {"b1", "الكود"},
                           {"c1", "الاسم"},      {"b2", "1001"},       {"c2", "سكر"},
                           {"b3", "A7"},         {"c3", "خيط"}};
// One movement in row 2, for code 1001. A posting made on top of it lands in row 3, which is why
// headerEdit reads the new quantity back from d3 of the second sheet.
const SheetCells kMovements = {
    {"a1", "التاريخ"}, {"a2", "2024/01/05"}, {"b2", "1001"}, {"d2", "10"}, {"e2", "4"}};

// The program as it runs: the stock workbook read from its encrypted file, the main window
// loaded and shown, and the spreadsheet window of the same component. The file lies in a folder
// of its own, which a test may take away.
struct FileSession : WindowOnFile
{
    // The stock session runs on the spreadsheet application that WindowOnFile provides, so the
    // main window and the spreadsheet window both work on one workbook.
    StockSession session{&app};
    // Held by pointer so the destructor can drop the main window before the session and the
    // spreadsheet window it was given.
    std::unique_ptr<Form2> form;
    // Collects every message and question the program shows, and answers questions with whatever a
    // test sets through answerWith.
    MessageRecorder boxes;

    // The two sheets go into one encrypted file, named as the program's configured workbook and
    // locked with kPassword. The first sheet holds the items and the second the movements.
    explicit FileSession(const SheetCells &items = kItems, const SheetCells &movements = kMovements)
        : WindowOnFile(BookBuilder::make({items, movements},
                                         {QStringLiteral("الأصناف"), QStringLiteral("الحركة")}),
                       QFileInfo(Settings::workbookPath({})).fileName(), kPassword)
    {
        // The order matters: the sheets are bound before the main window is built on the session,
        // the window is loaded before it is linked to the spreadsheet window, and it is shown
        // last.
        session.bindSheets();
        form = std::make_unique<Form2>(session);
        form->Form_Load();
        form->setSpreadsheetWindow(window.get());
        form->show();
        form->activateWindow();
        // A window that never becomes active only produces a warning, so the tests still run on a
        // desktop that refuses focus. Keyboard steps may then behave differently.
        if (!QTest::qWaitForWindowActive(form.get()))
            qWarning("the main window did not become active");
    }
    ~FileSession()
    {
        // Tear-down runs in the reverse order of dependence: the main window goes first, because
        // it refers to both the session and the spreadsheet window; then the session lets go of
        // the workbook; then the spreadsheet window is destroyed.
        form.reset();
        session.release();
        window.reset();
    }

    // Worksheets counts from 1, and the items sheet was built first, so it is sheet 1.
    spreadsheet::Worksheet *items() const { return book->Worksheets(1); }
    // An unsaved change: item 3000 added in row 4.
    void addUnsavedItem()
    {
        // With kItems the item lands in row 4 (b4 = 3000, c4 as typed). The success message is
        // then cleared, so later checks of told see only what comes after it.
        addItem(*form, QStringLiteral("3000"), QStringLiteral("ملح"));
        boxes.told.clear();
    }
};

#ifdef Q_OS_UNIX
// Makes every file write of the process fail past a few bytes, as a full disk does, whoever
// runs the test (permissions do not stop root).
class WriteLimit
{
public:
    explicit WriteLimit(rlim_t bytes)
    {
        // Keeps the current limits and the current SIGXFSZ handler so the destructor can put both
        // back.
        getrlimit(RLIMIT_FSIZE, &m_old);
        // Ignoring SIGXFSZ means a write past the limit fails with an error the program must deal
        // with, rather than the signal ending the test process.
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = m_old;
        // Only the soft limit is lowered, so the hard limit is untouched and setrlimit in the
        // destructor can raise it again.
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~WriteLimit()
    {
        // Restored in the reverse order of the constructor. A limit left in place would make every
        // later file write in the run fail.
        setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_oldHandler);
    }

private:
    // The limits as they were before construction; zeroed until getrlimit fills them.
    rlimit m_old{};
    // The SIGXFSZ disposition that was in effect before, as std::signal returned it.
    void (*m_oldHandler)(int) = nullptr;
};
#endif

// One member per refusal that the refusals test provokes; each row of refusals_data pairs one of
// them with the exact text expected.
enum class Refused
{
    PostingWithoutADate,
    ItemWithoutACode,
    CodeTheTableHolds,
    ItemIntoAFullTable,
    TextLongerThanACell,
};

// The ways failedHeaderSave makes a header save fail. WriteRefused exists only on Unix, where
// WriteLimit can produce it.
enum class SaveFailure
{
    ChangedByAnotherProgram,
    FolderGone,
    WriteRefused
};

} // namespace

// Registering the enums lets them be used as data-table column types for QTest::addColumn and
// QFETCH.
Q_DECLARE_METATYPE(SaveFailure)
Q_DECLARE_METATYPE(Refused)

class Form2CommandsTest : public QObject
{
    Q_OBJECT
private slots:
    // Applied once, before every test, so widgets, fonts and layout match the running program.
    void initTestCase() { Appearance::apply(*qApp); }

    void refusals_data();
    void refusals();
    void newItem_data();
    void newItem();
    void cancelKeepsTheBoxes();
    void refresh_data();
    void refresh();
    void refreshFailureLeavesTheProgramRunning();
    void longStepsShowProgress_data();
    void longStepsShowProgress();
    void windowFollowsVisible_data();
    void windowFollowsVisible();
    void headerEdit_data();
    void headerEdit();
    void failedHeaderSave_data();
    void failedHeaderSave();
    void saveButton();
    void unsavedMark_data();
    void unsavedMark();
    void journalFailureSaidFirst_data();
    void journalFailureSaidFirst();
    void exitPaths_data();
    void exitPaths();
    void handOver_data();
    void handOver();
};

// The program's refusals are plain messages, as the empty date's is: the text alone, captioned
// as every box of the program, with no run-time error number.
void Form2CommandsTest::refusals_data()
{
    // The expected text of the single message the refusal shows.
    QTest::addColumn<Refused>("refused");
    QTest::addColumn<QString>("said");
    QTest::newRow("posting without a date") << Refused::PostingWithoutADate << kMissingData;
    QTest::newRow("item without a code") << Refused::ItemWithoutACode << kMissingData;
    QTest::newRow("code the table holds")
        << Refused::CodeTheTableHolds
        << QStringLiteral("كود الصنف موجود بالفعل في جدول الأصناف، ولم يكتب شيء");
    QTest::newRow("item into a full table")
        << Refused::ItemIntoAFullTable
        << QStringLiteral("الجدول ممتلئ: لا يوجد صف فارغ، ولم يكتب شيء");
    QTest::newRow("text longer than a cell")
        << Refused::TextLongerThanACell
        << QStringLiteral("النص أطول من أن تحمله خلية (32767 حرفًا على الأكثر)");
}

void Form2CommandsTest::refusals()
{
    QFETCH(Refused, refused);
    QFETCH(QString, said);
    SheetCells items = kItems;
    // Filling column C of row 1048576, the sheet's last row, leaves no empty row for a new item.
    // Only this case adds it, so the other refusals run on kItems as they are.
    if (refused == Refused::ItemIntoAFullTable)
        items.append(CellEntry("c1048576", QStringLiteral("آخر صف")));
    FormSession s(items, kMovements);
    Form2 &f = s.form();
    switch (refused) {
    case Refused::PostingWithoutADate:
        // Command3 posts with the date box Text4 still empty.
        UserInput::press(f.Command3);
        break;
    case Refused::ItemWithoutACode:
        addItem(f, QString(), QStringLiteral("ملح"));
        break;
    case Refused::CodeTheTableHolds:
    case Refused::ItemIntoAFullTable:
        // 1001 is already in b2 of kItems, so the duplicate case uses it. The full-table case uses
        // a fresh code, so the full table is the only reason left for the refusal.
        addItem(f,
                refused == Refused::CodeTheTableHolds ? QStringLiteral("1001")
                                                      : QStringLiteral("3000"),
                QStringLiteral("ملح"));
        break;
    case Refused::TextLongerThanACell:
        f.Text4->setFocus();
        // The text reaches Text4 through the clipboard and Ctrl+V, as a user's paste would, and
        // processEvents lets the refusal appear before the checks run.
        QGuiApplication::clipboard()->setText(QString(40'000, QLatin1Char('x')));
        QTest::keyClick(f.Text4, Qt::Key_V, Qt::ControlModifier);
        QCoreApplication::processEvents();
        break;
    }
    // Exactly one message, shown with the program's own caption, with no question asked and the
    // workbook still unchanged.
    QCOMPARE(s.boxes.told, QStringList{said});
    QCOMPARE(s.boxes.captions, QStringList{QStringLiteral("مخزن")});
    QVERIFY(s.boxes.asked.isEmpty());
    QVERIFY(s.book()->Saved());
}

void Form2CommandsTest::newItem_data()
{
    QTest::addColumn<SheetCells>("items");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("name");
    // Otherwise the sheet row where the new item is expected.
    QTest::addColumn<int>("row"); // 0: refused
    QTest::addColumn<QString>("shown");
    QTest::addColumn<Value>("storedCode"); // B and C of the new row; unused when refused
    QTest::addColumn<Value>("storedName");

    const Value salt = Value::text(QStringLiteral("ملح"));
    const Value sugar = Value::text(QStringLiteral("سكر"));
    const SheetCells table = {{"b1", "الكود"}, {"b2", "1001"}, {"c2", "سكر"}};
    // An empty code is refused with the same message as an empty date, and nothing is written.
    QTest::newRow("empty code refused") << table << ""
                                        << "ملح" << 0 << kMissingData << Value() << Value();
    // A code made only of a space is not taken as empty; it is stored as that text, in row 3, just
    // below b2.
    QTest::newRow("blank code written as typed")
        << table << " "
        << "ملح" << 3 << kDone << Value::text(QStringLiteral(" ")) << salt;
    // The code typed as digits is stored as the number 2000, and an empty name leaves cell C3
    // empty.
    QTest::newRow("empty name") << table << "2000"
                                << "" << 3 << kDone << Value::number(2000) << Value();
    // A code that matches an item's code by the matching rule, in whatever form it is typed.
    const SheetCells codes = {
        {"b2", "1001"}, {"b3", "A7"}, {"b4", Value::text(QStringLiteral("0035"))}};
    const QString duplicate = message(StockError::DuplicateCode);
    // The next four rows are all matched against b2, b3 or b4 of codes: the same digits,
    // Arabic-Indic digits for the same number, A7 in lower case, and 35 against the text "0035".
    QTest::newRow("code the table holds already") << codes << "1001"
                                                  << "سكر" << 0 << duplicate << Value() << Value();
    QTest::newRow("same number in Arabic-Indic digits")
        << codes << "١٠٠١"
        << "سكر" << 0 << duplicate << Value() << Value();
    QTest::newRow("letters in another case") << codes << "a7"
                                             << "خيط" << 0 << duplicate << Value() << Value();
    QTest::newRow("number stored as a text in the table")
        << codes << "35"
        << "شاي" << 0 << duplicate << Value() << Value();
    // "A7 " with a trailing space is not a match for A7. It goes to row 5, below the last code in
    // b4.
    QTest::newRow("same digits, other text")
        << codes << "A7 "
        << "خيط" << 5 << kDone << Value::text(QStringLiteral("A7 "))
        << Value::text(QStringLiteral("خيط"));
    // A code of digits is stored as a number, so "0012" becomes 12 and its leading zeros are lost.
    QTest::newRow("code of digits with a leading zero")
        << table << "0012"
        << "ملح" << 3 << kDone << Value::number(12) << salt;
    // With only a heading row, or with nothing at all, the first item goes to row 2.
    QTest::newRow("heading only") << SheetCells{{"b1", "الكود"}, {"c1", "الاسم"}} << "1001"
                                  << "سكر" << 2 << kDone << Value::number(1001) << sugar;
    QTest::newRow("empty table") << SheetCells{} << "1001"
                                 << "سكر" << 2 << kDone << Value::number(1001) << sugar;
    // The new row comes after the last used row (b5, so row 6); the empty rows 3 and 4 are not
    // filled.
    QTest::newRow("gap in the code column not reused")
        << SheetCells{{"b2", "1001"}, {"b5", "2000"}} << "3000"
        << "ملح" << 6 << kDone << Value::number(3000) << salt;
    // A row with only a name, c4, still counts as used, so the item goes to row 5 and not to row
    // 3.
    QTest::newRow("row with only a name kept")
        << SheetCells{{"b2", "1001"}, {"c2", "سكر"}, {"c4", "بلا كود"}} << "3000"
        << "ملح" << 5 << kDone << Value::number(3000) << salt;
    // the boxes take texts: only the spreadsheet window enters formulas
    QTest::newRow("code and name that read as formulas")
        << table << "=1+1"
        << "=SUM(B2:B9)" << 3 << kDone << Value::text(QStringLiteral("=1+1"))
        << Value::text(QStringLiteral("=SUM(B2:B9)"));
    // c1048576 takes the sheet's last row, so there is no row after the last used one.
    QTest::newRow("full table refused")
        << SheetCells{{"b2", "1001"}, {"c1048576", "آخر صف"}} << "3000"
        << "ملح" << 0 << message(StockError::TableFull) << Value() << Value();
}

void Form2CommandsTest::newItem()
{
    QFETCH(SheetCells, items);
    QFETCH(QString, code);
    QFETCH(QString, name);
    QFETCH(int, row);
    QFETCH(QString, shown);
    QFETCH(Value, storedCode);
    QFETCH(Value, storedName);

    FormSession s(items, {});
    Form2 &f = s.form();
    const QStringList listed = entries(f.Combo1);
    // Taken before the add, so the refused cases can show the sheet did not grow and the accepted
    // ones can show it grew to the new row at most.
    const int lastRow = s.items()->lastRow();

    addItem(f, code, name);

    QCOMPARE(s.boxes.told, QStringList{shown});
    // Every cell that was there is still there.
    for (const CellEntry &cell : items)
        QCOMPARE(s.items()->Range(cell.address).Value(), cell.value);
    // On a refusal the panel stays open with both boxes as typed, so the user can correct them.
    if (row == 0) {
        QCOMPARE(s.items()->lastRow(), lastRow);
        QVERIFY(s.book()->Saved());
        QVERIFY(f.Frame1->isVisible());
        QCOMPARE(f.Text10->text(), code);
        QCOMPARE(f.Text11->text(), name);
    } else {
        QCOMPARE(s.items()->value(row, 2), storedCode);
        QCOMPARE(s.items()->value(row, 3), storedName);
        // No formula is stored in either cell, even for the "=" texts.
        QVERIFY(s.items()->formulaXml(row, 2).isEmpty());
        QVERIFY(s.items()->formulaXml(row, 3).isEmpty());
        for (int column : {4, 5, 6})
            QVERIFY(s.items()->value(row, column).isEmpty());
        // When the new row lies below the old last row (row 6 after b5), the last row becomes the
        // new one; otherwise it stays as before.
        QCOMPARE(s.items()->lastRow(), std::max(lastRow, row));
        QVERIFY(!s.book()->Saved()); // changed and not saved
        QVERIFY(!f.Frame1->isVisible());
        QVERIFY(f.Text10->text().isEmpty());
        QVERIFY(f.Text11->text().isEmpty());
    }
    // Adding an item, accepted or refused, leaves Combo1's entries and their order as they were.
    QCOMPARE(entries(f.Combo1), listed);
}

void Form2CommandsTest::cancelKeepsTheBoxes()
{
    FormSession s(kItems, {});
    Form2 &f = s.form();
    QVERIFY(!f.Frame1->isVisible());
    UserInput::press(f.Command9);
    QVERIFY(f.Frame1->isVisible());
    UserInput::type(f.Text10, QStringLiteral("3000"));
    UserInput::type(f.Text11, QStringLiteral("ملح"));
    // Command11 closes the panel without writing anything, so the workbook stays saved.
    UserInput::press(f.Command11);
    QVERIFY(!f.Frame1->isVisible());
    QVERIFY(s.book()->Saved());

    UserInput::press(f.Command9);
    QVERIFY(f.Frame1->isVisible());
    // Reopening the panel shows the texts typed before the cancel.
    QCOMPARE(f.Text10->text(), QStringLiteral("3000"));
    QCOMPARE(f.Text11->text(), QStringLiteral("ملح"));
    UserInput::press(f.Command10);
    // Confirming now writes the kept texts, in row 4 as with kItems.
    QCOMPARE(s.items()->value(4, 2), Value::number(3000));
    QCOMPARE(s.boxes.told, QStringList{kDone});
}

void Form2CommandsTest::refresh_data()
{
    // Both buttons run the same refresh and show the spreadsheet window; each row presses one of
    // them.
    QTest::addColumn<bool>("showButton"); // Command12 rather than Command6
    QTest::newRow("show the items' data") << false;
    QTest::newRow("show the spreadsheet") << true;
}

void Form2CommandsTest::refresh()
{
    QFETCH(bool, showButton);

    // Items down to row 139: codes as numbers and as text, an empty row every tenth, a repeated
    // code, and movements down to row 24,000.
    SheetCells items = {{"b1", "الكود"}};
    // Gives each item row its code: none for every tenth row, the code of row 5 again for row 77,
    // "T" and the row number for multiples of seven (row 14 gives "T14"), and otherwise the row
    // number as digits (row 15 gives "15").
    const auto codeOf = [](int row) -> QString {
        if (row % 10 == 0)
            return {};
        if (row == 77)
            return QStringLiteral("5"); // the code of row 5 again
        return row % 7 == 0 ? QStringLiteral("T%1").arg(row) : QString::number(row);
    };
    for (int row = 2; row <= 139; ++row)
        if (!codeOf(row).isEmpty())
            items.append({qPrintable(QStringLiteral("b%1").arg(row)), codeOf(row)});
    // What the movements made for each item (by its row) add up to, kept as they are made. The
    // quantities are whole numbers and halves, so every order of adding gives the same sum.
    struct Sums
    {
        double in = 0;
        double out = 0;
    };
    // Indexed by item row. The loop below names rows 2 to 151, so 152 entries cover every row;
    // rows 140 to 151 carry no item in the table.
    QList<Sums> madeFor(152);
    SheetCells movements;
    // Row steps by 13, from 2 up to 23,998, giving 1,847 movements. For example, i = 3 is row 41:
    // item 5, 3 in column D, and 3.5 in column E because 3 is a multiple of three.
    for (int row = 2, i = 0; row <= 24000; row += 13, ++i) {
        const int item = 2 + i % 150; // some movements name no item of the table
        QString code = codeOf(item);
        // Only text codes change when lower-cased. Because 150 is a multiple of 5, every movement
        // for item 7 (i = 5, 155, …) carries "t7".
        if (i % 5 == 0)
            code = code.toLower(); // a text code in another case still matches
        const QByteArray r = QByteArray::number(row);
        movements.append({("b" + r).constData(), code});
        movements.append({("d" + r).constData(), QString::number(i % 9)});
        madeFor[item].in += i % 9;
        if (i % 3 == 0) {
            // Quantities out are only written when i is a multiple of three, so the other rows
            // leave column E empty.
            movements.append({("e" + r).constData(), QString::number(i % 4) + ".5"});
            madeFor[item].out += i % 4 + 0.5;
        }
    }
    // The figures of an item row: the movements made for it, and for row 5 and row 77, which
    // share a code, those made for either. A row without a code counts none: zeros down to row
    // 120, nothing written below.
    const auto want = [&](int row) -> QList<Value> {
        // A row with no code gets zeros in D to F when it lies at or above row 120, and nothing at
        // all below row 120 (row 130, for example).
        if (codeOf(row).isEmpty())
            return row > 120 ? QList<Value>{Value(), Value(), Value()}
                             : QList<Value>{Value::number(0), Value::number(0), Value::number(0)};
        Sums sums = madeFor[row];
        if (row == 5 || row == 77) {
            const Sums &twin = madeFor[row == 5 ? 77 : 5];
            sums.in += twin.in;
            sums.out += twin.out;
        }
        // In, out, and their difference, which are the expected values of columns D, E and F.
        return {Value::number(sums.in), Value::number(sums.out), Value::number(sums.in - sums.out)};
    };
    // Turns a row's three values into one readable line for the failure message. QTest's toString
    // hands back a char array, which the unique_ptr frees.
    const auto shown = [](const QList<Value> &values) {
        QStringList out;
        for (const Value &v : values)
            out.append(QString::fromUtf8(std::unique_ptr<char[]>(toString(v)).get()));
        return out.join(QStringLiteral(", "));
    };
    // The cases the table is there for do occur: movements under the shared code from both of
    // its rows, and under a text code typed in lower case (those of item T7 carry "t7").
    QVERIFY(madeFor[5].in > 0 && madeFor[77].in > 0);
    // Item 7 is first named at i = 5, with 5 in column D, so the lower-case "t7" code is
    // exercised.
    QVERIFY(madeFor[7].in > 0);

    FormSession s(items, movements);
    // The refresh shows the sheet, and this gives the application a window to show it in.
    SpreadsheetWindow window(s.app());

    QList<QList<Value>> first;
    // A second refresh must give the same figures as the first, so it has to replace the earlier
    // figures rather than add to them.
    for (int run = 0; run < 2; ++run) {
        UserInput::press(showButton ? s.form().Command12 : s.form().Command6);
        QVERIFY(s.boxes.told.isEmpty());
        QList<QList<Value>> figures;
        for (int row = 2; row <= 139; ++row) {
            const QList<Value> got = {s.items()->value(row, 4), s.items()->value(row, 5),
                                      s.items()->value(row, 6)};
            QVERIFY2(got == want(row), qPrintable(QStringLiteral("row %1: %2; expected %3")
                                                      .arg(row)
                                                      .arg(shown(got), shown(want(row)))));
            figures.append(got);
        }
        // Rows 5 and 77 show the same total because they share code "5".
        QVERIFY(s.items()->value(77, 4) == s.items()->value(5, 4));
        QVERIFY(s.items()->value(5, 4).asNumber() > 0);
        // Below the last item nothing is written.
        QVERIFY(s.items()->value(140, 4).isEmpty());
        if (run == 0)
            first = figures;
        else
            QCOMPARE(figures, first);
    }
    // Either button leaves the spreadsheet shown when the refresh is done.
    QVERIFY(s.app()->Visible());
    QVERIFY(window.isVisible());
}

void Form2CommandsTest::longStepsShowProgress_data()
{
    QTest::addColumn<QString>("step");
    // A size that marks the step as long from the start; 1 makes every workbook long, and 0 leaves
    // the threshold as built.
    QTest::addColumn<qint64>("longFrom"); // the size known beforehand to take long; 0: as built
    QTest::addColumn<int>("tick");        // milliseconds the test's clock moves at each reading
    QTest::addColumn<QString>("label");

    const QString refresh = QStringLiteral("جارٍ تحديث بيانات الأصناف…");
    // The clock is the test's: whatever the machine's load, a quick step stays quick.
    QTest::newRow("refresh of a small workbook") << "Command6" << qint64(0) << 0 << QString();
    // A step known to be long shows its progress dialog at once, without waiting on the clock.
    QTest::newRow("refresh of a large workbook: at once")
        << "Command6" << qint64(1) << 0 << refresh;
    // Each clock reading moves half the delay, so by the second reading the delay has passed and
    // the dialog appears part-way through the refresh.
    QTest::newRow("refresh that runs long: at its writes")
        << "Command12" << qint64(0) << WorkProgress::kDelay / 2 << refresh;
    QTest::newRow("stock report of a large workbook: at once")
        << "stock report" << qint64(1) << 0 << QStringLiteral("جارٍ إعداد التقرير…");
    QTest::newRow("stock report of a small workbook")
        << "stock report" << qint64(0) << 0 << QString();
}

void Form2CommandsTest::longStepsShowProgress()
{
    QFETCH(QString, step);
    QFETCH(qint64, longFrom);
    QFETCH(int, tick);
    QFETCH(QString, label);

    FormSession s(kItems, kMovements);
    SpreadsheetWindow window(s.app());
    // Done: the spreadsheet window is up, or the report's window is.
    const auto state = [&] {
        // The refresh is done when the spreadsheet application is visible; the report is done when
        // its window is open.
        bool done = s.app()->Visible();
        for (QWidget *w : QApplication::topLevelWidgets())
            done = done || (qobject_cast<ReportWindow *>(w) && w->isVisible());
        return done ? QStringLiteral("done") : QStringLiteral("working");
    };
    qint64 clock = 0;
    // Each reading of the clock advances it by tick. With a tick of 0 time never moves, so only a
    // step size that marks the work as long can bring up the dialog.
    WorkProgress::setClock([&] { return clock += tick; });
    WorkProgress::setLongStepSize(longFrom);
    // The clock and the size are settings shared by every test in the run, so they are reset even
    // when a check fails and returns early.
    const auto restore = qScopeGuard([] {
        WorkProgress::setClock({});
        WorkProgress::setLongStepSize(0);
    });
    ProgressWatch watch(state);
    if (step == u"stock report")
        QVERIFY(ReportWindow::open(s.book(), ReportWindow::Kind::Stock, &s.form()));
    else
        UserInput::press(s.form().findChild<QPushButton *>(step));

    QVERIFY(s.boxes.told.isEmpty());
    QCOMPARE(state(), QStringLiteral("done"));
    // The dialog appeared once, with the expected label, or not at all when the label is empty.
    QCOMPARE(watch.labels, label.isEmpty() ? QStringList() : QStringList{label});
    // Up while the work went on, and gone with it.
    QCOMPARE(watch.states, label.isEmpty() ? QStringList() : QStringList{"working"});
    // No progress dialog is left among the top-level windows once the step is done.
    for (QWidget *w : QApplication::topLevelWidgets())
        QVERIFY(!qobject_cast<QProgressDialog *>(w));
}

void Form2CommandsTest::refreshFailureLeavesTheProgramRunning()
{
    FormSession s(
        kItems,
        {{"b2", "1001"}, {"d2", "5"}, {"b3", "A7"}, {"d3", Value::error(QStringLiteral("#N/A"))}});
    UserInput::press(s.form().Command6);
    // The failure comes out as one message with the type-mismatch text, while both the main window
    // and the program stay up.
    QCOMPARE(s.boxes.told, QStringList{message(ErrorCode::TypeMismatch)});
    // The spreadsheet window is not shown for a refresh that failed.
    QVERIFY(!s.app()->Visible());
    QVERIFY(s.form().isVisible());
    // Stopped at the failing row: the row before it written, the failing one not.
    QCOMPARE(s.items()->value(2, 4), Value::number(5));
    QVERIFY(s.items()->value(3, 4).isEmpty());
}

void Form2CommandsTest::windowFollowsVisible_data()
{
    QTest::addColumn<QStringList>("presses");
    QTest::addColumn<bool>("shown");
    QTest::newRow("refresh shows") << QStringList{"Command6"} << true;
    QTest::newRow("show twice") << QStringList{"Command12", "Command12"} << true;
    // Command7 hides the spreadsheet window; every other press here shows it.
    QTest::newRow("show then hide") << QStringList{"Command6", "Command7"} << false;
    QTest::newRow("hide while hidden") << QStringList{"Command7"} << false;
    QTest::newRow("hide, then show again")
        << QStringList{"Command12", "Command7", "Command6"} << true;
}

void Form2CommandsTest::windowFollowsVisible()
{
    QFETCH(QStringList, presses);
    QFETCH(bool, shown);
    FileSession s;
    QSignalSpy changes(&s.app, &spreadsheet::Application::visibleChanged);
    // Starts hidden. A press counts as a change only when it moves the state: "show twice" counts
    // 1, "hide while hidden" counts 0, and "hide, then show again" counts 3.
    bool last = false;
    int expectedChanges = 0;
    for (const QString &name : presses) {
        UserInput::press(s.form->findChild<QPushButton *>(name));
        const bool now = name != QLatin1String("Command7");
        expectedChanges += now != last;
        last = now;
    }
    QCOMPARE(changes.size(), expectedChanges);
    QCOMPARE(s.app.Visible(), shown);
    QCOMPARE(s.window->isVisible(), shown);
    if (shown)
        QCOMPARE(s.window->workbook(), s.book);
    // One spreadsheet window, whatever was pressed; the main window stays open.
    int windows = 0;
    // All widgets are counted, hidden ones included, so a second window created on the side would
    // be found.
    for (QWidget *w : QApplication::allWidgets())
        windows += qobject_cast<SpreadsheetWindow *>(w) != nullptr;
    QCOMPARE(windows, 1);
    QVERIFY(s.form->isVisible());
    QVERIFY(s.boxes.told.isEmpty());
}

void Form2CommandsTest::headerEdit_data()
{
    QTest::addColumn<int>("enablePresses");
    // An empty string clears its box, while a null entry leaves the box untouched.
    QTest::addColumn<QStringList>("typed");   // a null entry leaves its box as loaded
    QTest::addColumn<QList<Value>>("stored"); // a2, a3, a5, a6 as the file holds them

    const Value street = Value::text(QStringLiteral("شارع النيل"));
    const Value phone = Value::text(QStringLiteral("هاتف"));
    // Texts typed as digits are stored as numbers: "0100" becomes 100.
    QTest::newRow("enabled and edited") << 1 << QStringList{"مخزن النور", "فرع 2", "2025", "0100"}
                                        << QList<Value>{Value::text(QStringLiteral("مخزن النور")),
                                                        Value::text(QStringLiteral("فرع 2")),
                                                        Value::number(2025), Value::number(100)};
    // A second press of Command8 does not disable the boxes again; they stay enabled.
    QTest::newRow("enable pressed twice")
        << 2 << QStringList{"مخزن النور", {}, {}, {}}
        << QList<Value>{Value::text(QStringLiteral("مخزن النور")), Value::number(12.5),
                        Value::number(2024), phone};
    QTest::newRow("an emptied box empties its cell")
        << 1 << QStringList{{}, "", {}, ""}
        << QList<Value>{street, Value(), Value::number(2024), Value()};
    // With no press the boxes stay disabled and nothing is typed, yet Command1 still saves and
    // reports success.
    QTest::newRow("pressed with the boxes disabled")
        << 0 << QStringList{{}, {}, {}, {}}
        << QList<Value>{street, Value::number(12.5), Value::number(2024), phone};
}

void Form2CommandsTest::headerEdit()
{
    QFETCH(int, enablePresses);
    QFETCH(QStringList, typed);
    QFETCH(QList<Value>, stored);

    FileSession s;
    Form2 &f = *s.form;
    // Work not yet saved: a new item and a posting.
    s.addUnsavedItem();
    // A posting dated in Text4 with quantity 6 in Text7; it lands in row 3 of the movements sheet.
    UserInput::type(f.Text4, QStringLiteral("2024/02/01"));
    UserInput::type(f.Text7, QStringLiteral("6"));
    UserInput::press(f.Command3);
    s.boxes.told.clear();

    const QList<QLineEdit *> boxes = {f.Text2, f.Text3, f.Text12, f.Text13};
    for (int i = 0; i < enablePresses; ++i)
        UserInput::press(f.Command8);
    for (QLineEdit *box : boxes)
        QCOMPARE(box->isEnabled(), enablePresses > 0);
    for (int i = 0; i < boxes.size(); ++i)
        if (!typed[i].isNull())
            UserInput::retype(boxes[i], typed[i]);
    MessageRecorder &prompts = s.boxes;
    // No answers are prepared, so a question of any kind would show up in asked.
    prompts.answerWith({});

    // Command1 writes the header cells and saves the whole workbook to the file.
    UserInput::press(f.Command1);

    QCOMPARE(s.boxes.told, QStringList{kEdited});
    QCOMPARE(prompts.asked.size(), 0);
    // After the save all four boxes are disabled again.
    for (QLineEdit *box : boxes)
        QVERIFY(!box->isEnabled());
    QVERIFY(s.book->Saved());
    const QStringList addresses = {"a2", "a3", "a5", "a6"};
    for (int i = 0; i < addresses.size(); ++i) {
        QCOMPARE(s.items()->Range(addresses[i]).Value(), stored[i]);
        QCOMPARE(s.onDisk(1, addresses[i]), stored[i]);
    }
    // a1 is not one of the edited cells, and Label8 and the file both keep its text.
    QCOMPARE(f.Label8->text(), QStringLiteral("مخزن الأمل"));
    QCOMPARE(s.onDisk(1, "a1"), Value::text(QStringLiteral("مخزن الأمل")));
    // The whole workbook went to the file, the earlier work with it.
    QCOMPARE(s.onDisk(1, "b4"), Value::number(3000));
    QCOMPARE(s.onDisk(1, "c4"), Value::text(QStringLiteral("ملح")));
    QCOMPARE(s.onDisk(2, "d3"), Value::number(6));
}

void Form2CommandsTest::failedHeaderSave_data()
{
    QTest::addColumn<SaveFailure>("failure");
    QTest::addColumn<QList<int>>("answers");

    QTest::newRow("file changed by another program, kept")
        << SaveFailure::ChangedByAnotherProgram << QList<int>{QMessageBox::No};
    QTest::newRow("folder gone") << SaveFailure::FolderGone
                                 << QList<int>{QMessageBox::Yes, QMessageBox::Ok};
#ifdef Q_OS_UNIX
    QTest::newRow("disk refuses the write")
        << SaveFailure::WriteRefused << QList<int>{QMessageBox::Ok};
#endif
}

void Form2CommandsTest::failedHeaderSave()
{
    QFETCH(SaveFailure, failure);
    QFETCH(QList<int>, answers);

    FileSession s;
    Form2 &f = *s.form;
    QString filePath = s.path;
    // Another workbook object opens the file and saves a change to a2, so the file no longer
    // matches what the session read.
    if (failure == SaveFailure::ChangedByAnotherProgram) {
        auto other = spreadsheet::Workbook::open(s.path, kPassword);
        QVERIFY(other);
        other.value()->Worksheets(1)->Range(u"a2").setValue(QStringLiteral("غيره"));
        QVERIFY(other.value()->Save().ok());
    }
    // Taken after that outside save, so every case checks that the failed save left the file
    // exactly as it then was.
    const QByteArray before = bytesOf(s.path);
    UserInput::press(f.Command8);
    UserInput::retype(f.Text2, QStringLiteral("مخزن النور"));
    MessageRecorder &prompts = s.boxes;
    prompts.answerWith(buttons(answers));

    if (failure == SaveFailure::FolderGone) {
        // The file moves with the folder, and filePath follows it there, so the comparison reads
        // the moved file.
        filePath = s.dir.filePath(QStringLiteral("away/zovil.dat"));
        QVERIFY(QDir().rename(s.folder, s.dir.filePath(QStringLiteral("away"))));
        UserInput::press(f.Command1);
    } else if (failure == SaveFailure::WriteRefused) {
#ifdef Q_OS_UNIX
        // The 512-byte limit holds only while Command1 runs, and the destructor lifts it before
        // the checks.
        WriteLimit limit(512);
        UserInput::press(f.Command1);
#endif
    } else {
        UserInput::press(f.Command1);
    }

    // No box appeared beyond the answers prepared.
    QCOMPARE(prompts.unexpected, 0);
    QCOMPARE(prompts.asked.size(), answers.size());
    // Only a file that was changed, or a folder that vanished, brings up the overwrite question; a
    // write limit gives just the error.
    if (failure != SaveFailure::WriteRefused)
        QVERIFY(isOverwriteQuestion(prompts.asked.first()));
    // Except when the user declines the overwrite, the last box is the save-failed error.
    if (failure != SaveFailure::ChangedByAnotherProgram)
        QVERIFY2(isErrorMessage(prompts.asked.last(), ErrorCode::SaveFailed),
                 qPrintable(prompts.asked.last().text));
    QVERIFY(s.boxes.told.isEmpty()); // no success message
    // The boxes stay enabled with the typed text in place, so the edit can be tried again.
    for (QLineEdit *box : {f.Text2, f.Text3, f.Text12, f.Text13})
        QVERIFY(box->isEnabled());
    QCOMPARE(f.Text2->text(), QStringLiteral("مخزن النور"));
    QVERIFY(!s.book->Saved());
    QCOMPARE(s.items()->Range(u"a2").Value(), Value::text(QStringLiteral("مخزن النور")));
    QCOMPARE(bytesOf(filePath), before);
}

void Form2CommandsTest::saveButton()
{
    FileSession s;
    s.addUnsavedItem();
    MessageRecorder &prompts = s.boxes;
    prompts.answerWith({});
    // A second press on a workbook that is already saved also succeeds quietly.
    for (int press = 0; press < 2; ++press) {
        UserInput::press(s.form->Command4);
        QVERIFY(s.book->Saved());
        QCOMPARE(s.onDisk(1, "b4"), Value::number(3000));
    }
    // The save button shows neither a message nor a question.
    QVERIFY(s.boxes.told.isEmpty());
    QCOMPARE(prompts.asked.size(), 0);
}

void Form2CommandsTest::unsavedMark_data()
{
    // Steps, each with the mark both windows' titles show after it (1: unsaved changes).
    QTest::addColumn<QString>("steps");

    // Each space-separated step is "name:mark".
    QTest::newRow("posting, then the save button") << "post:1 saveButton:0";
    QTest::newRow("header edit saves") << "post:1 headerEdit:0";
    QTest::newRow("edit in the sheet, saved there") << "sheetEdit:1 sheetSave:0";
    QTest::newRow("edit in the sheet, saved here") << "sheetEdit:1 post:1 saveButton:0";
}

void Form2CommandsTest::unsavedMark()
{
    QFETCH(QString, steps);

    FileSession s;
    Form2 &f = *s.form;
    s.boxes.answerWith({});
    // the spreadsheet window on view, the figures it wrote saved
    UserInput::press(f.Command6);
    QVERIFY(s.window->isVisible());
    QVERIFY(f.isWindowModified());
    QVERIFY(s.window->isWindowModified());
    UserInput::press(f.Command4);
    QVERIFY(!f.isWindowModified());
    QVERIFY(!s.window->isWindowModified());
    for (const QString &step : steps.split(u' ')) {
        const QString what = step.section(u':', 0, 0);
        if (what == u"post") {
            s.addUnsavedItem();
        } else if (what == u"saveButton") {
            UserInput::press(f.Command4);
        } else if (what == u"headerEdit") {
            UserInput::press(f.Command8);
            UserInput::retype(f.Text2, QStringLiteral("مخزن النور"));
            UserInput::press(f.Command1);
        } else if (what == u"sheetEdit") {
            QTableView *view = s.window->view(1);
            // A cell of the items sheet that holds nothing in the file built by FileSession.
            const QModelIndex cell = view->model()->index(7, 6);
            view->setCurrentIndex(cell);
            view->edit(cell);
            auto *editor = qobject_cast<QLineEdit *>(view->indexWidget(cell));
            QVERIFY(editor);
            editor->setText(QStringLiteral("ملاحظة"));
            QTest::keyClick(editor, Qt::Key_Return);
            // Waits until the editor has closed, which is when the edit is committed to the
            // workbook.
            QTRY_VERIFY(!view->indexWidget(cell));
        } else if (what == u"sheetSave") {
            // Ctrl+S goes to the spreadsheet window's own view, so that window has to be active
            // first.
            s.window->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(s.window.get()));
            QTest::keyClick(s.window->view(1), Qt::Key_S, Qt::ControlModifier);
        }
        // Both titles and the workbook's saved state must agree after every step.
        const bool marked = step.section(u':', 1) == u"1";
        QCOMPARE(s.book->Saved(), !marked);
        QCOMPARE(f.isWindowModified(), marked);
        QCOMPARE(s.window->isWindowModified(), marked);
    }
    QCOMPARE(s.boxes.asked.size(), 0);
}

void Form2CommandsTest::journalFailureSaidFirst_data()
{
    QTest::addColumn<bool>("posting"); // rather than a new item

    QTest::newRow("posting") << true;
    QTest::newRow("new item") << false;
}

// A journal the disk no longer takes is said before the success message, which still comes: the
// change is in the workbook, only a crash would lose it.
void Form2CommandsTest::journalFailureSaidFirst()
{
#ifdef Q_OS_UNIX
    QFETCH(bool, posting);

    FileSession s;
    Form2 &f = *s.form;
    auto journal = spreadsheet::recovery::RecoveryJournal::attach(*s.book, kPassword);
    QVERIFY(journal);
    if (posting) {
        UserInput::type(f.Text4, QStringLiteral("2024/02/01"));
        UserInput::type(f.Text7, QStringLiteral("6"));
    }
    {
        // The limit equals the journal's present size, so the journal cannot grow at all. It stays
        // in force only for this block.
        WriteLimit full(rlim_t(QFileInfo(journal.value()->path()).size()));
        if (posting)
            UserInput::press(f.Command3);
        else
            addItem(f, QStringLiteral("3000"), QStringLiteral("ملح"));
    }

    QCOMPARE(s.boxes.told.size(), 2);
    // The journal failure comes first, starting with its own message text; the success message
    // comes after it.
    QVERIFY2(s.boxes.told.first().startsWith(message(ErrorCode::JournalFailed)),
             qPrintable(s.boxes.told.first()));
    QCOMPARE(s.boxes.told.last(), kDone);
    // The change is still in the workbook, not saved.
    QVERIFY(!s.book->Saved());
#else
    QSKIP("no way here to make the disk refuse the journal");
#endif
}

void Form2CommandsTest::exitPaths_data()
{
    QTest::addColumn<bool>("windowClose"); // the window system's close rather than Command5
    QTest::addColumn<bool>("edited");
    QTest::addColumn<QList<int>>("answers");
    QTest::addColumn<bool>("quits");
    QTest::addColumn<bool>("changeOnDisk");

    // Every leaving case is run twice, once through Command5 and once through the window system's
    // close.
    for (const bool windowClose : {false, true}) {
        const char *how = windowClose ? "window closed" : "exit button";
        for (const LeavingCase &c : leavingCases())
            QTest::addRow("%s, %s", how, c.name)
                << windowClose << c.edited << c.answers << c.quits << c.saved;
    }
}

void Form2CommandsTest::exitPaths()
{
    QFETCH(bool, windowClose);
    QFETCH(bool, edited);
    QFETCH(QList<int>, answers);
    QFETCH(bool, quits);
    QFETCH(bool, changeOnDisk);

    FileSession s;
    // The spreadsheet window on view as well, with the figures saved.
    UserInput::press(s.form->Command6);
    UserInput::press(s.form->Command4);
    QVERIFY(s.window->isVisible());
    if (edited)
        s.addUnsavedItem();
    MessageRecorder &prompts = s.boxes;
    prompts.answerWith(buttons(answers));

    const int exitCode = runInEventLoop([&] {
        if (windowClose)
            s.form->windowHandle()->close();
        else
            UserInput::press(s.form->Command5);
    });

    // 0 when the program quit, 1 when it kept running.
    QCOMPARE(exitCode, quits ? 0 : 1);
    QCOMPARE(prompts.unexpected, 0);
    QCOMPARE(prompts.asked.size(), answers.size());
    // When a question is asked, the first one is the save question.
    if (!answers.isEmpty())
        QVERIFY(isSaveQuestion(prompts.asked.first()));
    QVERIFY(s.boxes.told.isEmpty());
    QCOMPARE(s.form->isVisible(), !quits);
    QCOMPARE(s.window->isVisible(), !quits);
    // Only a save made while leaving puts item 3000 into b4 of the file.
    QCOMPARE(s.onDisk(1, "b4"), changeOnDisk ? Value::number(3000) : Value());
    if (!quits) {
        // Back in the main window with the workbook as it was, and every command at work.
        QCOMPARE(s.app.Workbooks().Count(), 1);
        QCOMPARE(s.items()->value(4, 2), Value::number(3000));
        UserInput::press(s.form->Command6);
        QVERIFY(s.boxes.told.isEmpty());
        UserInput::press(s.form->Command4);
        QCOMPARE(s.onDisk(1, "b4"), Value::number(3000));
    }
}

void Form2CommandsTest::handOver_data()
{
    QTest::addColumn<bool>("edited");
    QTest::addColumn<QList<int>>("answers"); // to the question when the spreadsheet closes
    QTest::addColumn<bool>("quits");
    QTest::addColumn<bool>("changeOnDisk");

    for (const LeavingCase &c : leavingCases())
        QTest::newRow(c.name) << c.edited << c.answers << c.quits << c.saved;
}

void Form2CommandsTest::handOver()
{
    QFETCH(bool, edited);
    QFETCH(QList<int>, answers);
    QFETCH(bool, quits);
    QFETCH(bool, changeOnDisk);

    FileSession s;
    if (edited)
        s.addUnsavedItem();
    QSignalSpy handedOver(s.form.get(), &Form2::handedOver);
    MessageRecorder &prompts = s.boxes;
    prompts.answerWith(buttons(answers));

    // Command2 closes the main window and hands the program over to the spreadsheet window.
    UserInput::press(s.form->Command2);

    // The main window closed, nothing saved, and the spreadsheet window the program's last,
    // showing the unsaved change.
    QCOMPARE(handedOver.size(), 1);
    QVERIFY(!s.form->isVisible());
    QCOMPARE(prompts.asked.size(), 0);
    QVERIFY(s.app.Visible());
    QVERIFY(s.window->isVisible());
    QVERIFY(s.window->lastWindow());
    QCOMPARE(s.window->workbook(), s.book);
    QCOMPARE(s.window->isWindowModified(), edited);
    // The view's row 3, column 1 counts from zero and is cell B4, where the unsaved item was
    // written.
    QCOMPARE(s.window->model(1)->index(3, 1).data().toString(),
             edited ? QStringLiteral("3000") : QString());
    // The handover saved nothing, so the file still has no b4.
    QVERIFY(s.onDisk(1, "b4").isEmpty());

    // Closing the spreadsheet window, the program's last, asks about saving as the main window's
    // exit does.
    const int exitCode = runInEventLoop([&] { s.window->close(); });

    QCOMPARE(exitCode, quits ? 0 : 1);
    QCOMPARE(prompts.unexpected, 0);
    QCOMPARE(prompts.asked.size(), answers.size());
    if (!answers.isEmpty())
        QVERIFY(isSaveQuestion(prompts.asked.first()));
    QCOMPARE(s.window->isVisible(), !quits);
    QVERIFY(!s.form->isVisible());
    QCOMPARE(s.onDisk(1, "b4"), changeOnDisk ? Value::number(3000) : Value());
}

// Builds the test's main function, which creates the QApplication these widget tests need.
QTEST_MAIN(Form2CommandsTest)
#include "Form2CommandsTest.moc"
