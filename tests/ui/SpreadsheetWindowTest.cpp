/*
 * Drives the spreadsheet window over a workbook built in code: how values are shown and aligned,
 * how the grid grows, how typed edits, formulas and the Delete key reach the worksheet, and how
 * the window hides and shows with the application. Each slot builds a fresh Setup, fills its
 * sheets, then calls open(), which marks the workbook saved and creates the window, so Saved() and
 * the window's modified flag afterwards tell whether the test's own action changed anything. Edits
 * go through the views' own editors and key clicks, with MessageRecorder collecting any prompts
 * and ProgressWatch watching progress dialogs.
 */
#include "tests/support/MessageRecorder.h"
#include "tests/support/ProgressWatch.h"

#include "spreadsheet/book/Application.h"
#include "spreadsheet/book/Workbook.h"
#include "spreadsheet/model/CellAddress.h"
#include "spreadsheet/model/Worksheet.h"
#include "spreadsheet/ui/EditHistory.h"
#include "spreadsheet/ui/GridEditor.h"
#include "spreadsheet/ui/SheetModel.h"
#include "spreadsheet/ui/SheetView.h"
#include "spreadsheet/ui/SpreadsheetWindow.h"
#include "spreadsheet/ui/WorkProgress.h"

#include <QApplication>
#include <QHeaderView>
#include <QItemSelectionRange>
#include <QLabel>
#include <QLineEdit>
#include <QProgressDialog>
#include <QScopeGuard>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <algorithm>
#include <memory>
#include <vector>

using namespace spreadsheet;

// Registers Value so it can be a QTest data column and read with QFETCH.
Q_DECLARE_METATYPE(spreadsheet::Value)

namespace {

// An application with one workbook of three sheets, the first two right to left like the stock
// workbook, and the window following it. The window goes before the application.
struct Setup
{
    Application app;
    Workbook *book = nullptr;
    std::unique_ptr<SpreadsheetWindow> window;

    // Only the workbook is built here; the window comes with open(), so rows can write cells
    // before the window exists.
    Setup()
    {
        book = app.Workbooks().add(std::make_unique<Workbook>());
        book->addWorksheet(QStringLiteral("الحركات"))->setRightToLeft(true);
        book->addWorksheet(QStringLiteral("الأصناف"))->setRightToLeft(true);
        book->addWorksheet(QStringLiteral("Sheet3"));
    }
    // Positions count from 1, as Worksheets() does.
    Worksheet *sheet(int position) const { return book->Worksheets(position); }
    void open()
    {
        // Marking the book saved first means any later unsaved state comes from the test's own
        // action, not from the setup writes.
        book->setSaved(true);
        window = std::make_unique<SpreadsheetWindow>(&app);
        app.setVisible(true);
    }
    // The model of the first sheet, the right-to-left one most tests write to.
    SheetModel *model() const { return window->model(1); }
};

// Counts the visible spreadsheet windows among the top-level widgets; each test adds 0 or 1.
int windowsOnScreen()
{
    int n = 0;
    for (QWidget *w : QApplication::topLevelWidgets())
        n += qobject_cast<SpreadsheetWindow *>(w) && w->isVisible();
    return n;
}

// Types into a cell's own editor and presses Enter, as a user does.
void typeInto(QTableView *view, const QModelIndex &index, const QString &text)
{
    view->setCurrentIndex(index);
    view->edit(index);
    // The editor must be a QLineEdit; otherwise the QVERIFY returns from this helper, and the
    // test's later checks fail instead.
    auto *editor = qobject_cast<QLineEdit *>(view->indexWidget(index));
    QVERIFY(editor);
    editor->setText(text);
    QTest::keyClick(editor, Qt::Key_Return);
    // The editor commits from a queued call.
    QTRY_VERIFY(!view->indexWidget(index));
}

} // namespace

class SpreadsheetWindowTest : public QObject
{
    Q_OBJECT
private slots:
    void showsValues_data();
    void showsValues();
    void tabsAndHeaders();
    void gridMadeWhenShown();
    void rowMoveShowsProgress_data();
    void rowMoveShowsProgress();
    void gridFollowsSheet_data();
    void gridFollowsSheet();
    void longActionIsRepaintedWhole();
    void editStoresTypedInput_data();
    void editStoresTypedInput();
    void formulaEntry_data();
    void formulaEntry();
    void longText_data();
    void longText();
    void deleteKeyEmptiesSelection();
    void directionFollowsSheet_data();
    void directionFollowsSheet();
    void followsVisible_data();
    void followsVisible();
    void closeOnlyHides_data();
    void closeOnlyHides();
};

// Numbers align right, booleans and errors centre, and text goes to the side of its first strong
// letter, with AlignAbsolute. Text without letters follows the sheet's direction: "007" goes right
// on sheet 1 and left on sheet 3.
void SpreadsheetWindowTest::showsValues_data()
{
    QTest::addColumn<Value>("value");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("alignment");
    QTest::addColumn<int>("position"); // sheets 1 and 2 are right to left, sheet 3 left to right

    const int right = Qt::AlignRight, centre = Qt::AlignHCenter;
    const int startLatin = Qt::AlignLeft | Qt::AlignAbsolute;
    const int startArabic = Qt::AlignRight | Qt::AlignAbsolute;
    QTest::newRow("whole number") << Value::number(120) << "120" << right << 1;
    // 0.1 + 0.2 is not exactly 0.3 as a double, yet it must show as "0.3".
    QTest::newRow("sum with binary noise") << Value::number(0.1 + 0.2) << "0.3" << right << 1;
    QTest::newRow("negative") << Value::number(-2.5) << "-2.5" << right << 1;
    QTest::newRow("exponent form") << Value::number(1e15) << "1E+15" << right << 1;
    QTest::newRow("latin text") << Value::text("Sugar 5kg") << "Sugar 5kg" << startLatin << 1;
    QTest::newRow("arabic text") << Value::text("سكر") << "سكر" << startArabic << 1;
    QTest::newRow("latin first, arabic after")
        << Value::text("5kg سكر") << "5kg سكر" << startLatin << 1;
    QTest::newRow("text without letters follows the sheet")
        << Value::text("007") << "007" << startArabic << 1;
    QTest::newRow("boolean") << Value::boolean(true) << "TRUE" << centre << 1;
    QTest::newRow("error value shows its code") << Value::error("#N/A") << "#N/A" << centre << 1;
    QTest::newRow("text without letters, left-to-right sheet")
        << Value::text("007") << "007" << startLatin << 3;
    QTest::newRow("number, left-to-right sheet") << Value::number(7) << "7" << right << 3;
    // An empty cell shows nothing and carries no alignment, so the masked value is 0.
    QTest::newRow("empty") << Value() << "" << 0 << 1;
}

void SpreadsheetWindowTest::showsValues()
{
    QFETCH(Value, value);
    QFETCH(QString, text);
    QFETCH(int, alignment);
    QFETCH(int, position);

    Setup s;
    s.sheet(position)->setValue(3, 2, value);
    s.open();
    // The value was written at row 3, column 2, which the model holds at index(2, 1).
    const QModelIndex cell = s.window->model(position)->index(2, 1);
    QCOMPARE(cell.data(Qt::DisplayRole).toString(), text);
    // Only horizontal and absolute bits are compared; the vertical alignment is not part of this
    // test.
    QCOMPARE(cell.data(Qt::TextAlignmentRole).toInt() &
                 (Qt::AlignHorizontal_Mask | Qt::AlignAbsolute),
             alignment);
}

// There are three tabs, the i-th showing sheet i's name, and headers read as column letters and
// row numbers counted from 1.
void SpreadsheetWindowTest::tabsAndHeaders()
{
    Setup s;
    s.open();
    auto *tabs = s.window->findChild<QTabWidget *>();
    QVERIFY(tabs);
    QCOMPARE(tabs->count(), 3);
    for (int i = 1; i <= 3; ++i)
        QCOMPARE(tabs->tabText(i - 1), s.sheet(i)->Name());

    const SheetModel *m = s.model();
    QCOMPARE(m->headerData(0, Qt::Horizontal).toString(), "A");
    QCOMPARE(m->headerData(25, Qt::Horizontal).toString(), "Z");
    QCOMPARE(m->headerData(0, Qt::Vertical).toString(), "1");
    // Section 999 is the last of the 1000 rows an empty sheet shows, labelled "1000".
    QCOMPARE(m->headerData(999, Qt::Vertical).toString(), "1000");
}

void SpreadsheetWindowTest::gridMadeWhenShown()
{
    Setup s;
    s.open();
    // Opening costs the shown sheet's grid only; another's is made when it is shown.
    QCOMPARE(s.window->findChildren<SheetView *>().size(), 1);
    s.window->setCurrentSheet(3);
    QCOMPARE(s.window->findChildren<SheetView *>().size(), 2);
    QVERIFY(s.window->view(3)->isVisible());
}

// Rows 1 to 5 hold r1 to r5, and the move acts on row 2. An insert pushes r2 to row 3, a removal
// pulls r4 up to row 3, and undoing a removal puts r3 back in row 3.
void SpreadsheetWindowTest::rowMoveShowsProgress_data()
{
    QTest::addColumn<bool>("insert");
    QTest::addColumn<bool>("undo");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("during"); // row 3 while the dialog came up
    QTest::addColumn<QString>("after");

    QTest::newRow("insert") << true << false << "إدراج صفوف…"
                            << "r3"
                            << "r2";
    QTest::newRow("remove") << false << false << "حذف صفوف…"
                            << "r3"
                            << "r4";
    QTest::newRow("undo of a removal") << false << true << "حذف صفوف…"
                                       << "r4"
                                       << "r3";
}

void SpreadsheetWindowTest::rowMoveShowsProgress()
{
    QFETCH(bool, insert);
    QFETCH(bool, undo);
    QFETCH(QString, label);
    QFETCH(QString, during);
    QFETCH(QString, after);

    Setup s;
    for (int row = 1; row <= 5; ++row)
        s.sheet(1)->setValue(row, 1, Value::text(QStringLiteral("r%1").arg(row)));
    s.open();
    EditHistory *history = s.window->editor()->history();
    // Any sheet is long enough to take a while here.
    WorkProgress::setLongStepSize(1);
    const auto restore = qScopeGuard([] { WorkProgress::setLongStepSize(0); });
    // For the undo row the removal is done before the watch starts, so only the undo's progress is
    // recorded.
    if (undo)
        QVERIFY(history->moveRows(s.sheet(1), insert, 2, 1, label.chopped(1)));
    // Records the label of each progress dialog and, when it comes up, the text of row 3; a single
    // entry in each list means exactly one dialog.
    ProgressWatch watch([&] { return s.sheet(1)->value(3, 1).asText(); });
    if (undo)
        history->stack()->undo();
    else
        QVERIFY(history->moveRows(s.sheet(1), insert, 2, 1, label.chopped(1)));

    QCOMPARE(watch.labels, QStringList{label});
    QCOMPARE(watch.states, QStringList{during});
    QCOMPARE(s.sheet(1)->value(3, 1).asText(), after);
    // The progress dialog is closed once the move ends.
    for (QWidget *w : QApplication::topLevelWidgets())
        QVERIFY(!qobject_cast<QProgressDialog *>(w));
}

// The model grows to cover the furthest written cell: the expected counts fit max(1000, row + 100)
// rows and max(26, column + 5) columns, capped at the sheet's limits. For example row 901 gives
// 1001 rows and column 22 gives 27 columns.
void SpreadsheetWindowTest::gridFollowsSheet_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<bool>("live"); // written while the window is open
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("columns");

    for (const bool live : {false, true}) {
        const char *when = live ? "live" : "before";
        QTest::addRow("%s: inside the first screen", when) << 5 << 3 << live << 1000 << 26;
        QTest::addRow("%s: just past the spare rows", when) << 901 << 22 << live << 1001 << 27;
        QTest::addRow("%s: far down and right", when) << 5000 << 100 << live << 5100 << 105;
        QTest::addRow("%s: last cell of the sheet", when)
            << kMaxRows << kMaxColumns << live << kMaxRows << kMaxColumns;
    }
}

void SpreadsheetWindowTest::gridFollowsSheet()
{
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(bool, live);
    QFETCH(int, rows);
    QFETCH(int, columns);

    Setup s;
    if (!live)
        s.sheet(1)->setValue(row, column, Value::text("x"));
    s.open();
    // The spy starts after open, so writes made before the window existed are not counted.
    QSignalSpy changed(s.model(), &QAbstractItemModel::dataChanged);
    if (live) {
        QCOMPARE(s.model()->rowCount(), 1000);
        s.sheet(1)->setValue(row, column, Value::text("x"));
        // At once: no event loop ran between the change and these checks.
        QCOMPARE(changed.size(), 1);
        QCOMPARE(changed.at(0).at(0).toModelIndex(), s.model()->index(row - 1, column - 1));
        QVERIFY(s.window->isWindowModified());
    }
    QCOMPARE(s.model()->rowCount(), rows);
    QCOMPARE(s.model()->columnCount(), columns);
    QCOMPARE(s.model()->index(row - 1, column - 1).data().toString(), "x");
    // The view's header must follow the model's row count, not keep its earlier length.
    QCOMPARE(s.window->view(1)->verticalHeader()->count(), rows);
}

// A summary refresh writes thousands of cells in one action: by its end the grid has been told
// of every one, whatever the cells of the action were told as.
void SpreadsheetWindowTest::longActionIsRepaintedWhole()
{
    Setup s;
    s.open();
    QSignalSpy changed(s.model(), &QAbstractItemModel::dataChanged);
    std::vector<std::pair<int, int>> written;
    {
        // The writes happen inside the action's scope, and the checks run after it ends, when the
        // grid must have been told of them.
        const UserAction refresh(s.book, 7);
        // Rows 2 to 400 in columns D, E and F give 1197 cells, plus one far down at row 1500.
        for (int row = 2; row <= 400; ++row) {
            for (int column : {4, 5, 6}) {
                s.sheet(1)->setValue(row, column, Value::number(row));
                written.emplace_back(row, column);
            }
        }
        s.sheet(1)->setValue(1500, 2, Value::number(1));
        written.emplace_back(1500, 2);
    }
    // Row 1500 plus 100 spare rows gives 1600.
    QCOMPARE(s.model()->rowCount(), 1600);
    for (const auto &[row, column] : written) {
        const QModelIndex cell = s.model()->index(row - 1, column - 1);
        // A cell counts as told when any dataChanged range, from the top-left in args[0] to the
        // bottom-right in args[1], contains it, so one large signal or many small ones both pass.
        const bool told = std::any_of(changed.begin(), changed.end(), [&](const auto &args) {
            return QItemSelectionRange(args[0].toModelIndex(), args[1].toModelIndex())
                .contains(cell);
        });
        QVERIFY2(told, qPrintable(QStringLiteral("row %1 column %2").arg(row).arg(column)));
        // Each cell holds its row number, except the single 1 written at row 1500.
        QCOMPARE(cell.data().toString(), QString::number(row == 1500 ? 1 : row));
    }
}

// Blanks around a number are ignored, and Arabic-Indic digits and the Arabic decimal separator
// read as numbers. Sixteen digits stay text, an empty entry empties the cell, and typing B4's
// existing text changes nothing.
void SpreadsheetWindowTest::editStoresTypedInput_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<Value>("stored");
    QTest::addColumn<bool>("changes");

    QTest::newRow("number") << "12" << Value::number(12) << true;
    QTest::newRow("decimal with blanks") << " -3.5 " << Value::number(-3.5) << true;
    QTest::newRow("arabic-indic digits") << "١٢" << Value::number(12) << true;
    QTest::newRow("arabic decimal separator") << "٣٫٥" << Value::number(3.5) << true;
    QTest::newRow("too many digits stays text")
        << "1234567890123456" << Value::text("1234567890123456") << true;
    QTest::newRow("arabic text") << "سكر أبيض" << Value::text("سكر أبيض") << true;
    QTest::newRow("empty text empties the cell") << "" << Value() << true;
    QTest::newRow("unchanged text") << "قديم" << Value::text("قديم") << false;
}

// B4 holds "قديم" before the edit, which is what the unchanged row types again.
void SpreadsheetWindowTest::editStoresTypedInput()
{
    QFETCH(QString, typed);
    QFETCH(Value, stored);
    QFETCH(bool, changes);

    Setup s;
    s.sheet(1)->setValue(4, 2, Value::text("قديم"));
    s.open();
    QVERIFY(QTest::qWaitForWindowExposed(s.window.get()));

    // Another observer of the workbook sees the edit like any change the program makes.
    struct Counter : CellObserver
    {
        int changes = 0;
        void cellChanged(Worksheet &, int, int, const Value &, const Value &) override
        {
            ++changes;
        }
    } counter;
    s.book->addObserver(&counter);
    typeInto(s.window->view(1), s.model()->index(3, 1), typed);
    // Removed before the checks, since counter lives only on this stack frame.
    s.book->removeObserver(&counter);

    QCOMPARE(s.sheet(1)->value(4, 2), stored);
    // One change for each real edit; an unchanged entry must call no observer.
    QCOMPARE(counter.changes, changes ? 1 : 0);
    QCOMPARE(s.book->Saved(), !changes);
    QCOMPARE(s.window->isWindowModified(), changes);
}

// Before each row A1 is 21, A2 is 1, the second sheet's A1 is 7, B4 holds text, and D1 is the
// formula B4+1. So "=A1*2" shows 42 and D1 43, and a formula that does not parse is refused,
// leaving B4's text and D1 at #VALUE!.
void SpreadsheetWindowTest::formulaEntry_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");     // in the cell typed into, B4
    QTest::addColumn<QString>("editing");   // what its editor starts with
    QTest::addColumn<QString>("dependent"); // D1, which reads B4
    QTest::addColumn<bool>("refused");
    QTest::addColumn<QString>("status"); // the window's status line

    QTest::newRow("formula") << "=A1*2"
                             << "42"
                             << "=A1*2"
                             << "43" << false << "";
    QTest::newRow("arabic sheet name") << "=الأصناف!A1+1"
                                       << "8"
                                       << "=الأصناف!A1+1"
                                       << "9" << false << "";
    QTest::newRow("lower case function") << "=sum(A1:A2)"
                                         << "22"
                                         << "=sum(A1:A2)"
                                         << "23" << false << "";
    QTest::newRow("does not parse") << "=SUM(A1:"
                                    << "قديم"
                                    << "قديم"
                                    << "#VALUE!" << true << "";
    QTest::newRow("unknown function") << "=FOO(1)"
                                      << "#NAME?"
                                      << "=FOO(1)"
                                      << "#NAME?" << false << "";
    // D1 reads B4 and B4 would read D1, so both show #VALUE!; the status line names the two cells,
    // each wrapped in Unicode left-to-right isolate marks so they keep their order inside the
    // Arabic text.
    QTest::newRow("circle") << "=D1-1"
                            << "#VALUE!"
                            << "=D1-1"
                            << "#VALUE!" << false
                            << QStringLiteral("مرجع دائري: \u2066D1\u2069، \u2066B4\u2069");
    // A lone "=" is stored as text, so D1 adding 1 to it shows #VALUE!.
    QTest::newRow("a lone = is text") << "="
                                      << "="
                                      << "="
                                      << "#VALUE!" << false << "";
}

void SpreadsheetWindowTest::formulaEntry()
{
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QFETCH(QString, editing);
    QFETCH(QString, dependent);
    QFETCH(bool, refused);
    QFETCH(QString, status);

    Setup s;
    s.sheet(1)->setValue(1, 1, Value::number(21));
    s.sheet(1)->setValue(2, 1, Value::number(1));
    s.sheet(2)->setValue(1, 1, Value::number(7));
    s.sheet(1)->setValue(4, 2, Value::text("قديم"));
    QVERIFY(s.sheet(1)->setFormula(1, 4, QStringLiteral("B4+1")).ok());
    s.open();
    QVERIFY(QTest::qWaitForWindowExposed(s.window.get()));
    // Made after open, so only prompts caused by the edit are recorded.
    MessageRecorder prompts;
    QSignalSpy changed(s.model(), &QAbstractItemModel::dataChanged);
    typeInto(s.window->view(1), s.model()->index(3, 1), typed);
    // Lets queued work from the commit run before the checks.
    QCoreApplication::processEvents();

    QCOMPARE(s.model()->index(3, 1).data(Qt::DisplayRole).toString(), shown);
    QCOMPARE(s.model()->index(3, 1).data(Qt::EditRole).toString(), editing);
    QCOMPARE(s.model()->index(0, 3).data(Qt::DisplayRole).toString(), dependent);
    QCOMPARE(prompts.asked.size(), refused ? 1 : 0);
    // The workbook stays saved only when the entry was refused.
    QCOMPARE(s.book->Saved(), refused);
    // The status text may be set after the commit, hence QTRY_COMPARE; it must also be the text of
    // one of the status bar's labels.
    QTRY_COMPARE(s.window->statusText(), status);
    const auto labels = s.window->statusBar()->findChildren<QLabel *>();
    QVERIFY(std::any_of(labels.begin(), labels.end(),
                        [&](const QLabel *l) { return l->text() == status; }));
    if (refused) {
        QVERIFY(prompts.asked[0].text.contains(errorText(ErrorCode::BadFormula)));
        return;
    }
    // D1 already showed #VALUE! before the edit, because B4 held text, so no repaint of it is
    // expected.
    if (dependent == u"#VALUE!")
        return; // unchanged
    // the cell that reads it is repainted too
    const bool dependentRepainted = std::any_of(changed.begin(), changed.end(), [&](auto &args) {
        return args[0].toModelIndex() == s.model()->index(0, 3);
    });
    QVERIFY(dependentRepainted);
}

// The boundary of a cell's text length: kMaxTextLength characters are stored, one more is refused.
void SpreadsheetWindowTest::longText_data()
{
    QTest::addColumn<int>("length");
    QTest::addColumn<bool>("stored");

    QTest::newRow("longest a cell holds") << kMaxTextLength << true;
    QTest::newRow("one character more") << kMaxTextLength + 1 << false;
}

void SpreadsheetWindowTest::longText()
{
    QFETCH(int, length);
    QFETCH(bool, stored);

    Setup s;
    s.sheet(1)->setValue(1, 1, Value::text("قديم"));
    s.open();
    MessageRecorder prompts;
    const QString text(length, QChar(u'ن'));
    typeInto(s.window->view(1), s.model()->index(0, 0), text);
    QCoreApplication::processEvents();

    // A refused entry leaves the old text and the workbook saved, and shows one critical message.
    QCOMPARE(s.sheet(1)->value(1, 1), stored ? Value::text(text) : Value::text("قديم"));
    QCOMPARE(s.book->Saved(), !stored);
    QCOMPARE(prompts.asked.size(), stored ? 0 : 1);
    if (!stored) {
        QCOMPARE(prompts.asked[0].icon, QMessageBox::Critical);
        QVERIFY(prompts.asked[0].text.contains(errorText(ErrorCode::TextTooLong)));
    }
}

void SpreadsheetWindowTest::deleteKeyEmptiesSelection()
{
    Setup s;
    // The cell at row r, column c holds r * 10 + c, so every cell is non-empty before Delete.
    for (int r = 1; r <= 4; ++r)
        for (int c = 1; c <= 4; ++c)
            s.sheet(1)->setValue(r, c, Value::number(r * 10 + c));
    s.open();
    // The key click needs the window active and the view focused, or Delete would go elsewhere.
    QVERIFY(QTest::qWaitForWindowActive(s.window.get()));
    QTableView *view = s.window->view(1);
    view->setFocus();
    // Model indices 1 to 2 select B2:C3; Delete must empty just these four cells.
    view->selectionModel()->select(QItemSelection(s.model()->index(1, 1), s.model()->index(2, 2)),
                                   QItemSelectionModel::ClearAndSelect);
    QTest::keyClick(view, Qt::Key_Delete);

    for (int r = 1; r <= 4; ++r)
        for (int c = 1; c <= 4; ++c) {
            const bool selected = r >= 2 && r <= 3 && c >= 2 && c <= 3;
            QCOMPARE(s.sheet(1)->value(r, c).isEmpty(), selected);
        }
    QVERIFY(!s.book->Saved());
}

void SpreadsheetWindowTest::directionFollowsSheet_data()
{
    QTest::addColumn<int>("position");
    QTest::addColumn<Qt::LayoutDirection>("direction");

    QTest::newRow("right-to-left sheet") << 1 << Qt::RightToLeft;
    QTest::newRow("second right-to-left sheet") << 2 << Qt::RightToLeft;
    QTest::newRow("left-to-right sheet") << 3 << Qt::LeftToRight;
}

void SpreadsheetWindowTest::directionFollowsSheet()
{
    QFETCH(int, position);
    QFETCH(Qt::LayoutDirection, direction);

    Setup s;
    s.open();
    // Both the grid and its column header take the sheet's direction.
    QTableView *view = s.window->view(position);
    QCOMPARE(view->layoutDirection(), direction);
    QCOMPARE(view->horizontalHeader()->layoutDirection(), direction);
}

void SpreadsheetWindowTest::followsVisible_data()
{
    // open() shows the window first; each value is then passed to Application::setVisible in turn.
    QTest::addColumn<QList<bool>>("steps"); // Application::Visible set in turn after the first show
    QTest::addColumn<bool>("shown");

    QTest::newRow("shown") << QList<bool>{} << true;
    QTest::newRow("shown twice") << QList<bool>{true} << true;
    QTest::newRow("hidden") << QList<bool>{false} << false;
    QTest::newRow("hidden twice") << QList<bool>{false, false} << false;
    QTest::newRow("hidden and shown again") << QList<bool>{false, true} << true;
}

void SpreadsheetWindowTest::followsVisible()
{
    QFETCH(QList<bool>, steps);
    QFETCH(bool, shown);

    Setup s;
    // Every seventh row up to 3000 holds a number, so the second sheet's model reaches past row
    // 1500.
    for (int r = 1; r <= 3000; r += 7)
        s.sheet(2)->setValue(r, 1, Value::number(r));
    s.open();
    QVERIFY(QTest::qWaitForWindowExposed(s.window.get()));
    s.window->setCurrentSheet(2);
    QTableView *view = s.window->view(2);
    view->setCurrentIndex(s.window->model(2)->index(1500, 0));
    view->scrollTo(view->currentIndex(), QAbstractItemView::PositionAtTop);
    const int scrolled = view->verticalScrollBar()->value();
    QVERIFY(scrolled > 0);

    // Hiding and showing must not rebuild the window: the current sheet, current cell and scroll
    // position all survive.
    for (const bool visible : steps)
        s.app.setVisible(visible);

    QCOMPARE(s.window->isVisible(), shown);
    QCOMPARE(windowsOnScreen(), shown ? 1 : 0);
    QCOMPARE(s.window->currentSheet(), 2);
    QCOMPARE(view->currentIndex().row(), 1500);
    QCOMPARE(view->verticalScrollBar()->value(), scrolled);
}

void SpreadsheetWindowTest::closeOnlyHides_data()
{
    QTest::addColumn<bool>("unsaved");
    QTest::newRow("saved workbook") << false;
    QTest::newRow("unsaved changes") << true;
}

// Closing the window only hides it, with the application's visibility: no prompt even with unsaved
// changes, no quitConfirmed signal, and the workbook's saved state as it was.
void SpreadsheetWindowTest::closeOnlyHides()
{
    QFETCH(bool, unsaved);

    Setup s;
    s.open();
    // Written after open, so the workbook becomes unsaved.
    if (unsaved)
        s.sheet(1)->setValue(1, 1, Value::number(1));
    MessageRecorder prompts;
    QSignalSpy quit(s.window.get(), &SpreadsheetWindow::quitConfirmed);

    QVERIFY(s.window->close());
    QVERIFY(!s.window->isVisible());
    QVERIFY(!s.app.Visible());
    QCOMPARE(prompts.asked.size(), 0);
    QCOMPARE(quit.size(), 0);
    QCOMPARE(s.book->Saved(), !unsaved);

    // Shown again by the program, with its workbook as it was.
    s.app.setVisible(true);
    QVERIFY(s.window->isVisible());
    // The same window shows again with the workbook's contents, including the unsaved value.
    QCOMPARE(s.model()->index(0, 0).data().toString(), unsaved ? "1" : "");
}

// QTEST_MAIN creates the application and runs every slot; the moc include is needed because the
// Q_OBJECT class is declared in this file.
QTEST_MAIN(SpreadsheetWindowTest)
#include "SpreadsheetWindowTest.moc"
