/*
 * Drives the spreadsheet window with simulated keys, mouse clicks and clipboard contents, then
 * checks the sheet's cells, the undo stack, the selection and the formula and find bars. Setup
 * builds one workbook whose first sheet reads right to left and holds 5, 7 and سكر in A1:A3, the
 * text 007 in B1 and =SUM(A1:A3) in C1, which shows 12, and then shows the window. Helpers turn
 * step strings and key words into user input, and contents() takes a snapshot of every filled cell
 * so a run can be compared before and after undo and redo. Each test builds its own Setup and
 * waits for the window to be active before it sends any input.
 */
#include "tests/support/MessageRecorder.h"

#include "spreadsheet/book/Application.h"
#include "spreadsheet/book/Workbook.h"
#include "spreadsheet/format/CellStyles.h"
#include "spreadsheet/model/CellAddress.h"
#include "spreadsheet/model/CellObserver.h"
#include "spreadsheet/model/Worksheet.h"
#include "spreadsheet/ui/CellClipboard.h"
#include "spreadsheet/ui/EditHistory.h"
#include "spreadsheet/ui/FindBar.h"
#include "spreadsheet/ui/FormulaBar.h"
#include "spreadsheet/ui/GridEditor.h"
#include "spreadsheet/ui/SheetActions.h"
#include "spreadsheet/ui/SheetModel.h"
#include "spreadsheet/ui/SpreadsheetWindow.h"

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QLineEdit>
#include <QMimeData>
#include <QRegularExpression>
#include <QTableView>
#include <QTest>
#include <memory>

using namespace spreadsheet;

// Value and CellValues are registered with the meta-type system so that QTest data columns can
// hold them and QFETCH can read them back.
Q_DECLARE_METATYPE(spreadsheet::Value)
using CellValues = QList<std::pair<QString, Value>>; // address and the value expected there
Q_DECLARE_METATYPE(CellValues)

namespace {

// A workbook whose first sheet reads right to left and holds a little of everything, among it a
// sum over column A, shown in the spreadsheet window.
struct Setup
{
    // The application owns the workbook list; `book` below points into it and stays valid only as
    // long as this Setup does.
    Application app;
    Workbook *book = nullptr;
    std::unique_ptr<SpreadsheetWindow> window;

    Setup()
    {
        book = app.Workbooks().add(std::make_unique<Workbook>());
        Worksheet *first = book->addWorksheet(QStringLiteral("الحركات"));
        first->setRightToLeft(true);
        book->addWorksheet(QStringLiteral("Sheet2"));
        first->setValue(1, 1, Value::number(5));
        first->setValue(2, 1, Value::number(7));
        first->setValue(3, 1, Value::text(QStringLiteral("سكر")));
        first->setValue(1, 2, Value::text(QStringLiteral("007")));
        (void)first->setFormula(1, 3, QStringLiteral("SUM(A1:A3)"));
        // The workbook is marked saved once it is filled, so a later Saved() check sees only the
        // changes a test makes.
        book->setSaved(true);
        window = std::make_unique<SpreadsheetWindow>(&app);
        app.setVisible(true);
    }
    // Sheets are numbered from 1 here, as in Worksheets(1) and in the window's model(1) and
    // view(1).
    Worksheet *sheet() const { return book->Worksheets(1); }
    SheetModel *model() const { return window->model(1); }
    QTableView *view() const { return window->view(1); }
    // Both bars are found by searching the window's children on each call.
    FormulaBar *bar() const { return window->findChild<FormulaBar *>(); }
    FindBar *findBar() const { return window->findChild<FindBar *>(); }
    // The undo stack behind the editor's history. Its count(), canUndo() and canRedo() are what
    // the undo tests check.
    QUndoStack *undo() const { return window->editor()->history()->stack(); }

    // Turns an address such as C1 into the model index (0, 2), since addresses count from 1 and
    // model rows and columns count from 0. An address that does not parse gives an invalid index.
    QModelIndex index(const QString &address) const
    {
        const auto cell = parseCellAddress(address);
        return cell ? model()->index(cell->row - 1, cell->column - 1) : QModelIndex();
    }
    // Makes a block the view's selection with its top-left cell current, as a drag would. The
    // address must parse as a range, and single cells such as B2 are passed here too.
    void select(const QString &address) const
    {
        const RangeRef block = *parseRangeAddress(address);
        const QModelIndex first = model()->index(block.first.row - 1, block.first.column - 1);
        const QModelIndex last = model()->index(block.last.row - 1, block.last.column - 1);
        // Focus goes to the view first, so the key presses that follow reach it.
        view()->setFocus();
        // NoUpdate moves the current cell without touching the selection, which the next call then
        // replaces with the whole block.
        view()->selectionModel()->setCurrentIndex(first, QItemSelectionModel::NoUpdate);
        view()->selectionModel()->select(QItemSelection(first, last),
                                         QItemSelectionModel::ClearAndSelect);
    }
    // Sends one key to the view with Control held by default, so press(Qt::Key_Z) is Ctrl+Z. Keys
    // such as Delete must be given Qt::NoModifier.
    void press(int key, Qt::KeyboardModifiers modifiers = Qt::ControlModifier) const
    {
        QTest::keyClick(view(), Qt::Key(key), modifiers);
    }
};

// Names a value's kind for the lines contents() builds, so that a comparison can tell the number 5
// from the text 5.
QString kindName(const Value &v)
{
    switch (v.kind()) {
    case Value::Kind::Empty:
        return QStringLiteral("empty");
    case Value::Kind::Number:
        return QStringLiteral("number");
    case Value::Kind::Text:
        return QStringLiteral("text");
    case Value::Kind::Boolean:
        return QStringLiteral("boolean");
    case Value::Kind::Error:
        return QStringLiteral("error");
    }
    return {};
}

// Every filled cell of the sheet: address, formula, kind and shown text.
QStringList contents(const Worksheet *sheet)
{
    QStringList cells;
    // Only filled cells are visited. Each line reads like "C1 =SUM(A1:A3) number:12", or "A1
    // number:5" with an empty formula for a plain value. Errors are written with asText and all
    // other values with toText.
    sheet->forEachRow([&](int row, const std::vector<Worksheet::CellView> &filled) {
        for (const Worksheet::CellView &cell : filled) {
            const Value v = sheet->shownValue(row, cell.column);
            cells << QStringLiteral("%1 %2 %3:%4")
                         .arg(cellAddress({row, cell.column}), sheet->formulaText(row, cell.column),
                              kindName(v), v.isError() ? v.asText() : v.toText());
        }
    });
    return cells;
}

// Types a text key by key, Arabic letters included.
void typeText(QWidget *widget, const QString &text)
{
    // Each character is sent as its own press and release, with Key_unknown and the character as
    // the event text. That way letters with no key code, Arabic ones among them, still reach the
    // widget as typed input.
    for (const QChar c : text) {
        QTest::sendKeyEvent(QTest::Press, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
        QTest::sendKeyEvent(QTest::Release, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

// Types into a cell's own editor and presses Enter, as a user does.
void typeInto(const Setup &s, const QString &address, const QString &text)
{
    const QModelIndex index = s.index(address);
    s.view()->setCurrentIndex(index);
    // edit() opens the cell's own editor, which is then found as the index's widget.
    s.view()->edit(index);
    auto *editor = qobject_cast<QLineEdit *>(s.view()->indexWidget(index));
    // QVERIFY returns only from this helper, so a missing editor fails the test while the caller
    // carries on. That is why undoAndRedo checks currentTestFailed after every step.
    QVERIFY(editor);
    // The whole text is set at once here, unlike the key-by-key typing that typeIntoBar uses.
    editor->setText(text);
    QTest::keyClick(editor, Qt::Key_Return);
    // The editor closes once Return has been handled, which can take further events, so the check
    // waits for it.
    QTRY_VERIFY(!s.view()->indexWidget(index));
}

void typeIntoBar(const Setup &s, const QString &address, const QString &text)
{
    // Selecting the cell loads it into the bar. Selecting all of the bar's text before typing
    // makes the typed text replace the old content rather than add to it.
    s.select(address);
    QLineEdit *line = s.bar()->contentLine();
    line->setFocus();
    line->selectAll();
    typeText(line, text);
    QTest::keyClick(line, Qt::Key_Return);
}

// Another program's copy: its text, and its HTML when it gives one.
void putOnClipboard(const QString &text, const QString &html = {})
{
    // Text and HTML are each set only when given, so a case can offer HTML alone, text alone or
    // both. The clipboard takes ownership of the mime data.
    auto *mime = new QMimeData;
    if (!text.isEmpty())
        mime->setText(text);
    if (!html.isEmpty())
        mime->setHtml(html);
    QGuiApplication::clipboard()->setMimeData(mime);
}

// One step of a user: "op address text", the text being the rest of the line.
void runStep(const Setup &s, const QString &step)
{
    // Only the op and the address are split on spaces. section(' ', 2) keeps the rest whole, so
    // "paste A1 1\tأرز\n2\t3" hands over its tabs and line break intact, and a typed text may hold
    // spaces.
    const QStringList words = step.split(u' ');
    const QString op = words.value(0), address = words.value(1);
    const QString text = step.section(u' ', 2);
    if (op == u"type") {
        typeInto(s, address, text);
    } else if (op == u"bar") {
        typeIntoBar(s, address, text);
    } else if (op == u"paste") { // what another program copied
        putOnClipboard(text);
        s.select(address);
        s.press(Qt::Key_V);
    } else if (op == u"pasteHere") { // what was copied in the window
        s.select(address);
        s.press(Qt::Key_V);
    } else if (op == u"copy" || op == u"cut") {
        s.select(address);
        s.press(op == u"copy" ? Qt::Key_C : Qt::Key_X);
    } else if (op == u"clear") {
        s.select(address);
        s.press(Qt::Key_Delete, Qt::NoModifier);
    } else if (op == u"removeRows") { // the rows of the block
        s.select(address);
        s.press(Qt::Key_Minus);
    } else if (op == u"removeRowsByHeader") { // rows "2" or "2:4" picked by their headers
        // Picks rows by clicking their vertical header: the first row is clicked plainly, and the
        // last is Shift-clicked to extend the pick.
        QHeaderView *header = s.view()->verticalHeader();
        // in the middle of the header: near its edges a press is taken for a resize
        const auto click = [&](int row, Qt::KeyboardModifiers keys) {
            // x is half the header's width; y is the row's section position in the viewport plus
            // half its height. For row 2 that is section 1's position plus half of section 1's
            // size.
            const QPoint at(header->width() / 2, header->sectionViewportPosition(row - 1) +
                                                     header->sectionSize(row - 1) / 2);
            QTest::mouseClick(header->viewport(), Qt::LeftButton, keys, at);
        };
        // The view takes focus so that the Ctrl+minus after the clicks goes to it.
        s.view()->setFocus();
        // "2:4" clicks row 2 and then Shift-clicks row 4, while "2" alone makes a single click.
        click(address.section(u':', 0, 0).toInt(), Qt::NoModifier);
        if (address.contains(u':'))
            click(address.section(u':', 1).toInt(), Qt::ShiftModifier);

        s.press(Qt::Key_Minus);
    } else if (op == u"insertRows") { // as many as the block has, above it
        s.select(address);
        s.press(Qt::Key_Plus);
    } else {
        // QFAIL fails the test and returns from runStep, so the caller has to check
        // currentTestFailed.
        QFAIL(qPrintable(QStringLiteral("unknown step ") + step));
    }
}

// Presses keys written as words: "ctrl+shift+left", "kp+ctrl+plus" (on the keypad), "f2", each
// to the widget that has the focus then.
void pressKeys(QWidget *fallback, const QString &keys)
{
    // The words that pressKeys accepts as the final key of a chord. Any other final word fails the
    // test.
    static const QHash<QString, Qt::Key> named{
        {QStringLiteral("left"), Qt::Key_Left},       {QStringLiteral("right"), Qt::Key_Right},
        {QStringLiteral("up"), Qt::Key_Up},           {QStringLiteral("down"), Qt::Key_Down},
        {QStringLiteral("home"), Qt::Key_Home},       {QStringLiteral("end"), Qt::Key_End},
        {QStringLiteral("plus"), Qt::Key_Plus},       {QStringLiteral("equal"), Qt::Key_Equal},
        {QStringLiteral("minus"), Qt::Key_Minus},     {QStringLiteral("f2"), Qt::Key_F2},
        {QStringLiteral("return"), Qt::Key_Return},   {QStringLiteral("tab"), Qt::Key_Tab},
        {QStringLiteral("backtab"), Qt::Key_Backtab}, {QStringLiteral("escape"), Qt::Key_Escape},
    };
    // Each space-separated word is one chord, and SkipEmptyParts tolerates double spaces between
    // chords.
    for (const QString &word : keys.split(u' ', Qt::SkipEmptyParts)) {
        Qt::KeyboardModifiers modifiers;
        const QStringList parts = word.split(u'+');
        // Every part except the last is a modifier, and modifier words other than ctrl, shift and
        // kp are ignored. For example, "kp+ctrl+plus" sends Key_Plus with Keypad and Control held.
        for (qsizetype i = 0; i + 1 < parts.size(); ++i) {
            if (parts[i] == u"ctrl")
                modifiers |= Qt::ControlModifier;
            else if (parts[i] == u"shift")
                modifiers |= Qt::ShiftModifier;
            else if (parts[i] == u"kp")
                modifiers |= Qt::KeypadModifier;
        }
        QVERIFY2(named.contains(parts.last()), qPrintable(word));
        // The target is looked up for each chord. After "f2" opens an editor, the next key
        // therefore goes to that editor, and the fallback is used only when no widget has focus.
        QWidget *target = QApplication::focusWidget() ? QApplication::focusWidget() : fallback;
        QTest::keyClick(target, named.value(parts.last()), modifiers);
    }
}

// The selected blocks, as addresses.
QString selectedBlocks(const QTableView *view)
{
    // Writes each selection range as addresses, joined by spaces. Rows 0..0 and columns 0..3 give
    // A1:D1, and a one-cell range gives that single cell, such as B1.
    QStringList blocks;
    for (const QItemSelectionRange &r : view->selectionModel()->selection()) {
        const QString first = cellAddress({r.top() + 1, r.left() + 1});
        blocks << (r.height() * r.width() == 1
                       ? first
                       : first + u':' + cellAddress({r.bottom() + 1, r.right() + 1}));
    }
    return blocks.join(u' ');
}

} // namespace

// Qt Test runs each private slot as a test function, and each x_data slot fills the rows that its
// x runs once each.
class GridEditorTest : public QObject
{
    Q_OBJECT
private slots:
    void undoAndRedo_data();
    void undoAndRedo();
    void blockIsOneAction_data();
    void blockIsOneAction();
    void undoAfterOtherChange();
    void undoShowsItsCells_data();
    void undoShowsItsCells();
    void pasteFromOtherProgram_data();
    void pasteFromOtherProgram();
    void copyPutsTextAndTable_data();
    void copyPutsTextAndTable();
    void formulaBar_data();
    void formulaBar();
    void goToAddress_data();
    void goToAddress();
    void find_data();
    void find();
    void keys_data();
    void keys();
    void formulaBarDates_data();
    void formulaBarDates();
};

void GridEditorTest::undoAndRedo_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<int>("undoSteps");       // the steps that changed cells
    QTest::addColumn<QStringList>("changed"); // some cells at the end, "address kind:text"
    QTest::addColumn<int>("redoKey");         // Y, or Z with Shift

    // A2 becomes 40, so C1's sum is 5 + 40 = 45. Redo uses Ctrl+Y in this case.
    QTest::newRow("typed number") << QStringList{"type A2 40"} << 1 << QStringList{"C1 number:45"}
                                  << int(Qt::Key_Y);
    // Typing text over C1 replaces its formula, and undo must bring the formula back.
    QTest::newRow("typed over a formula")
        << QStringList{"type C1 اجمالي"} << 1 << QStringList{"C1 text:اجمالي"} << int(Qt::Key_Z);
    // D2 gets two formulas in turn, which makes two undo steps. The second one shows 7 + 1 = 8.
    QTest::newRow("formula typed, then another")
        << QStringList{"type D2 =A1*2", "type D2 =A2+1"} << 2 << QStringList{"D2 number:8"}
        << int(Qt::Key_Y);
    // D1 =A1+A2 follows A1 once it becomes 10, giving 10 + 7 = 17.
    QTest::newRow("formula through the bar") << QStringList{"bar D1 =A1+A2", "bar A1 10"} << 2
                                             << QStringList{"D1 number:17"} << int(Qt::Key_Y);
    // The paste fills A1:B2 with 1, أرز, 2 and 3. The sum then counts 1 + 2 and skips the text in
    // A3, giving 3.
    QTest::newRow("paste of a block")
        << QStringList{"paste A1 1\tأرز\n2\t3"} << 1 << QStringList{"C1 number:3", "B1 text:أرز"}
        << int(Qt::Key_Z);
    // Clearing A1:C2 is one step, and it leaves the row-3 text in place.
    QTest::newRow("clear of a block")
        << QStringList{"clear A1:C2"} << 1 << QStringList{"A3 text:سكر"} << int(Qt::Key_Y);
    // The cut and the paste are two steps. The text 007 stays text after the move rather than
    // turning into a number.
    QTest::newRow("cut and paste elsewhere")
        << QStringList{"cut A1:C1", "pasteHere A5"} << 2
        << QStringList{"C5 number:7", "B5 text:007"} << int(Qt::Key_Y);
    // A copy changes no cell, so only the paste counts as an undo step.
    QTest::newRow("copy a formula and paste it") << QStringList{"copy C1", "pasteHere D3"} << 1
                                                 << QStringList{"D3 number:12"} << int(Qt::Key_Z);
    // Five steps in turn. Once the clear empties A1:A2, the sum is 0 and A4 =C1*10 shows 0. A lone
    // "=" typed into B2 is kept as text.
    QTest::newRow("everything in turn")
        << QStringList{"type A1 1", "paste B2 x\ty\nz", "clear A1:A2", "bar A4 =C1*10", "type B2 ="}
        << 5 << QStringList{"A4 number:0", "B2 text:="} << int(Qt::Key_Y);
    // C1 holds =SUM(A1:A3)
    QTest::newRow("row removal") << QStringList{"removeRows B2"} << 1
                                 << QStringList{"C1 number:5", "A2 text:سكر"} << int(Qt::Key_Y);
    // Removing rows 2 and 3 through their headers on the mirrored sheet leaves A1 = 5 as the only
    // number left in the sum, and leaves B1 as it was.
    QTest::newRow("rows picked by their headers in a right-to-left sheet")
        << QStringList{"removeRowsByHeader 2:3"} << 1 << QStringList{"C1 number:5", "B1 text:007"}
        << int(Qt::Key_Y);
    // The removed block contains the formula's own row, and the text from row 3 moves up to A1.
    QTest::newRow("removal of the formula's row and what it read")
        << QStringList{"removeRows A1:C2"} << 1 << QStringList{"A1 text:سكر"} << int(Qt::Key_Z);
    // Two rows inserted above A2 fall inside the sum's range, so the range widens and the 7 moves
    // to A4. Typing 100 into A2 then makes the sum 5 + 100 + 7 = 112.
    QTest::newRow("rows inserted inside the sum, then typed into")
        << QStringList{"insertRows A2:A3", "type A2 100"} << 2
        << QStringList{"C1 number:112", "A4 number:7"} << int(Qt::Key_Y);
    // D5 reads A3. Removing row 3 moves the formula up to D4 and turns that reference into #REF!,
    // while the sum is left with 5 + 7 = 12.
    QTest::newRow("removal of a cell a formula below reads")
        << QStringList{"bar D5 =A3&B1", "removeRows A3"} << 2
        << QStringList{"D4 error:#REF!", "C1 number:12"} << int(Qt::Key_Y);
    // Row edits mixed with cell edits. Undoing all five steps must still give back the exact
    // starting contents.
    QTest::newRow("rows among other edits")
        << QStringList{"type A4 9", "removeRows A1", "paste A1 1\t2", "insertRows A1:A2",
                       "clear A3"}
        << 5 << QStringList{"A5 number:9", "A4 text:سكر", "B3 number:2"} << int(Qt::Key_Z);
    // Typing 5 over the 5 already in A1 and clearing the empty E1:F9 add no undo step. Only the
    // typed شاي counts.
    QTest::newRow("an edit that changes nothing is no step")
        << QStringList{"type A1 5", "clear E1:F9", "type A3 شاي"} << 1 << QStringList{"A3 text:شاي"}
        << int(Qt::Key_Y);
}

void GridEditorTest::undoAndRedo()
{
    QFETCH(QStringList, steps);
    QFETCH(int, undoSteps);
    QFETCH(QStringList, changed);
    QFETCH(int, redoKey);

    Setup s;
    QVERIFY(QTest::qWaitForWindowActive(s.window.get()));
    // A snapshot taken before any step. Undoing every step must return the sheet to exactly this.
    const QStringList start = contents(s.sheet());
    for (const QString &step : steps) {
        runStep(s, step);
        // A step that failed returned only from its helper, so the test stops here instead of
        // checking a broken state.
        if (QTest::currentTestFailed())
            return;
    }
    // Pending events are processed so that updates are finished before the end snapshot is taken.
    QCoreApplication::processEvents();
    const QStringList end = contents(s.sheet());
    for (const QString &cell : changed) {
        const QString address = cell.section(u' ', 0, 0), shown = cell.section(u' ', 1);
        // A cell matches when a snapshot line begins with its address and ends with its
        // "kind:text", whatever the formula column in between holds.
        const auto found = std::find_if(end.begin(), end.end(), [&](const QString &c) {
            return c.startsWith(address + u' ') && c.endsWith(u' ' + shown);
        });
        QVERIFY2(found != end.end(), qPrintable(cell + QStringLiteral(" in ") + end.join(u" | ")));
    }
    QCOMPARE(s.undo()->count(), undoSteps);

    // Ctrl+Z is pressed as many times as there were steps, after which nothing may be left to
    // undo.
    for (int i = 0; i < undoSteps; ++i)
        s.press(Qt::Key_Z);
    QCOMPARE(contents(s.sheet()), start);
    QVERIFY(!s.undo()->canUndo());

    // Redo uses either Ctrl+Y or Ctrl+Shift+Z, as the row chooses, and must reproduce the end
    // snapshot exactly.
    for (int i = 0; i < undoSteps; ++i)
        s.press(redoKey, redoKey == Qt::Key_Z ? Qt::ControlModifier | Qt::ShiftModifier
                                              : Qt::ControlModifier);
    QCOMPARE(contents(s.sheet()), end);
    QVERIFY(!s.undo()->canRedo());
    // After redo the workbook counts as changed, even though Setup had marked it saved.
    QVERIFY(!s.book->Saved());
}

void GridEditorTest::blockIsOneAction_data()
{
    QTest::addColumn<QString>("step");
    // When undo is true, the observer is attached only after the step has run, so only the undo's
    // action and sums are counted.
    QTest::addColumn<bool>("undo"); // the step's undo is counted instead

    QTest::newRow("paste") << "paste A1 1\n2\n3" << false;
    QTest::newRow("clear") << "clear A1:A3" << false;
    QTest::newRow("cut") << "cut A1:A3" << false;
    QTest::newRow("undo of a paste") << "paste A1 1\n2\n3" << true;
    QTest::newRow("undo of a clear") << "clear A1:B2" << true;
    QTest::newRow("row removal") << "removeRows A2" << false;
    QTest::newRow("undo of a row removal") << "removeRows A2" << true;
}

void GridEditorTest::blockIsOneAction()
{
    QFETCH(QString, step);
    QFETCH(bool, undo);

    // Counts the window's actions and the times the sum over column A got a new result.
    struct Counter : CellObserver
    {
        // The number of block or row actions that ended.
        int actions = 0;
        // The number of new results for C1, the sum over column A.
        int sums = 0;
        void cellChanged(Worksheet &, int, int, const Value &, const Value &) override {}
        // Only row 1, column 3 counts, so results of other cells do not add to the total.
        void resultChanged(Worksheet &, int row, int column, const Value &, const Value &) override
        {
            sums += row == 1 && column == 3;
        }
        void actionEnded(Workbook &, quint32 kind) override
        {
            // Only the BlockEdit and RowsEdit kinds count. Other kinds of actions that end are
            // ignored.
            actions += kind == SheetActions::BlockEdit || kind == SheetActions::RowsEdit;
        }
    } counter;

    Setup s;
    QVERIFY(QTest::qWaitForWindowActive(s.window.get()));
    // For a plain step the observer watches the step itself. For an undo case, the step runs
    // unobserved and the Ctrl+Z below is what gets counted.
    if (!undo)
        s.book->addObserver(&counter);
    runStep(s, step);
    if (undo) {
        s.book->addObserver(&counter);
        s.press(Qt::Key_Z);
    }
    // The observer is detached before the checks, so nothing that happens later adds to the
    // counts.
    s.book->removeObserver(&counter);
    // A block edit touching several cells must end as one action and give the sum one new result.
    // For example, pasting 1, 2 and 3 into A1:A3 changes three cells, yet C1 is counted once.
    QCOMPARE(counter.actions, 1);
    QCOMPARE(counter.sums, 1);
}

void GridEditorTest::undoAfterOtherChange()
{
    Setup s;
    QVERIFY(QTest::qWaitForWindowActive(s.window.get()));
    runStep(s, "paste A1 1\t2");
    // the main window posts into a cell of the pasted block, then into another
    s.sheet()->setValue(1, 2, Value::text(QStringLiteral("ترحيل")));
    s.sheet()->setValue(9, 9, Value::number(99));
    s.press(Qt::Key_Z);

    // The undo brings A1 back to 5 and B1 back to 007, its value before the paste, even though B1
    // had been changed since.
    QCOMPARE(s.sheet()->value(1, 1), Value::number(5));
    QCOMPARE(s.sheet()->value(1, 2), Value::text(QStringLiteral("007")));
    // The cell outside the block keeps the change made after the paste.
    QCOMPARE(s.sheet()->value(9, 9), Value::number(99));
    // The direct setValue calls did not add undo steps, and undoing the paste left its step on the
    // stack to be redone.
    QCOMPARE(s.undo()->count(), 1);
}

void GridEditorTest::undoShowsItsCells_data()
{
    QTest::addColumn<int>("key"); // undo, then redo
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");

    // Both rows use Control. Redo first needs an undone paste, which the test sets up.
    QTest::newRow("undo") << int(Qt::Key_Z) << Qt::KeyboardModifiers(Qt::ControlModifier);
    QTest::newRow("redo") << int(Qt::Key_Y) << Qt::KeyboardModifiers(Qt::ControlModifier);
}

void GridEditorTest::undoShowsItsCells()
{
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);

    Setup s;
    QVERIFY(QTest::qWaitForWindowActive(s.window.get()));
    // A 2×2 paste into D5 fills D5:E6, and D5 gets 1.
    runStep(s, "paste D5 1\t2\n3\t4");
    // For the redo row, the paste is undone first so that there is something to redo.
    if (key == Qt::Key_Y)
        s.press(Qt::Key_Z);
    // the user moves on to the other sheet
    s.window->setCurrentSheet(2);
    // The key is sent to sheet 2's view, while the paste being undone or redone happened on sheet
    // 1.
    QTableView *other = s.window->view(2);
    other->setFocus();
    other->setCurrentIndex(s.window->model(2)->index(0, 0));
    QTest::keyClick(other, Qt::Key(key), modifiers);

    // Undo or redo switches back to sheet 1, makes D5 current and selects the whole block D5:E6.
    QCOMPARE(s.window->currentSheet(), 1);
    QCOMPARE(s.view()->currentIndex(), s.index("D5"));
    QCOMPARE(s.view()->selectionModel()->selection(), QItemSelection(s.index("D5"), s.index("E6")));
    // D5 is row 5, column 4. It is empty after the undo and holds 1 after the redo.
    QCOMPARE(s.sheet()->value(5, 4), key == Qt::Key_Y ? Value::number(1) : Value());
}

void GridEditorTest::pasteFromOtherProgram_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("html");
    QTest::addColumn<QString>("at");
    QTest::addColumn<CellValues>("cells");

    const Value empty;
    // The Arabic-Indic digit ٣ is read as the number 3, while "kg 5" stays text because it starts
    // with letters.
    QTest::newRow("tab-separated, arabic and numbers")
        << "سكر أبيض\t12.5\t٣\nأرز\t-4\tkg 5\n"
        << ""
        << "E2" << CellValues{{"E2", Value::text("سكر أبيض")}, {"F2", Value::number(12.5)},
                              {"G2", Value::number(3)},        {"E3", Value::text("أرز")},
                              {"F3", Value::number(-4)},       {"G3", Value::text("kg 5")}};
    // Windows line ends are accepted. The empty middle field clears B1, which held 007 before.
    QTest::newRow("windows line ends, empty cell clears") << "1\t\t3\r\n4\t5\t6\r\n"
                                                          << ""
                                                          << "A1"
                                                          << CellValues{{"A1", Value::number(1)},
                                                                        {"B1", empty},
                                                                        {"C1", Value::number(3)},
                                                                        {"A2", Value::number(4)}};
    // Quoted fields may hold a line break or a tab, and a doubled quote inside quotes stands for
    // one quote.
    QTest::newRow("quoted cell with a line break and a tab")
        << "\"سطر\nثان\"\t\"a\tb\"\t\"قال \"\"نعم\"\"\"\n"
        << ""
        << "D1"
        << CellValues{{"D1", Value::text("سطر\nثان")},
                      {"E1", Value::text("a\tb")},
                      {"F1", Value::text("قال \"نعم\"")}};
    // A quote that does not open the field is kept as part of the text.
    QTest::newRow("a quote inside a cell is text")
        << "\"12\" inch\t5"
        << ""
        << "D1" << CellValues{{"D1", Value::text("\"12\" inch")}, {"E1", Value::number(5)}};
    // Pasted text starting with = stays text. The test also checks that no pasted cell gets a
    // formula.
    QTest::newRow("leading = stays text")
        << "=A1+1\t=SUM(A1:A3)"
        << ""
        << "D1" << CellValues{{"D1", Value::text("=A1+1")}, {"E1", Value::text("=SUM(A1:A3)")}};
    // The second row has only one field, so B2 keeps the قديم the test placed there.
    QTest::newRow("short row leaves the rest") << "1\t2\n3"
                                               << ""
                                               << "A1"
                                               << CellValues{{"A1", Value::number(1)},
                                                             {"B1", Value::number(2)},
                                                             {"A2", Value::number(3)},
                                                             {"B2", Value::text("قديم")}};
    // as an office suite's spreadsheet puts a copied block
    const QString office = QStringLiteral(
        "<html xmlns:o=\"urn:schemas-microsoft-com:office:office\"><head><meta "
        "http-equiv=Content-Type content=\"text/html; charset=utf-8\"><style>\n<!--table "
        "{mso-displayed-decimal-separator:\"\\.\";}\n.xl65 "
        "{mso-number-format:General;}\n--></style>"
        "</head><body link=\"#0563C1\">\n<table border=0 cellpadding=0 cellspacing=0 width=128 "
        "style='border-collapse:collapse;width:96pt'>\n<!--StartFragment-->\n <col width=64 "
        "span=2>\n <tr height=20>\n  <td height=20 class=xl65 dir=RTL>صابون "
        "&amp; زيت</td>\n  <td align=right x:num>1250</td>\n </tr>\n <tr height=20>\n  <td "
        "height=20>line one<br>line two</td>\n  <td align=right x:num=\"0.5\">0.5</td>\n "
        "</tr>\n <tr>\n  <td>&nbsp;</td>\n  <td><font face=\"Arial\">شاي</font></td>\n "
        "</tr>\n<!--EndFragment-->\n</table>\n</body>\n</html>");
    // The text and the HTML describe the same block. The HTML's &amp;, <br> and &nbsp; become &, a
    // line break and an empty cell.
    QTest::newRow("html table with its text")
        << "صابون & زيت\t1250\n\"line one\nline two\"\t0.5\n\tشاي\n"
        << office << "E1"
        << CellValues{{"E1", Value::text("صابون & زيت")},
                      {"F1", Value::number(1250)},
                      {"E2", Value::text("line one\nline two")},
                      {"F2", Value::number(0.5)},
                      {"E3", empty},
                      {"F3", Value::text("شاي")}};
    // The text here holds one cell per line, yet 1250 still lands in F1, so the block's layout
    // comes from the HTML table.
    QTest::newRow("html table, its text a cell a line")
        << "صابون & زيت\n1250\nline one\nline two\n0.5\n\nشاي\n"
        << office << "E1"
        << CellValues{{"E1", Value::text("صابون & زيت")},
                      {"F1", Value::number(1250)},
                      {"E2", Value::text("line one\nline two")},
                      {"F2", Value::number(0.5)},
                      {"E3", empty},
                      {"F3", Value::text("شاي")}};
    // With no text at all, the HTML table alone gives the cells.
    QTest::newRow("html table alone") << "" << office << "A1"
                                      << CellValues{{"A1", Value::text("صابون & زيت")},
                                                    {"B1", Value::number(1250)},
                                                    {"A2", Value::text("line one\nline two")}};
    // The HTML is a page with a paragraph before its table, and the text is what gets pasted: each
    // line goes down column A, and B2 keeps قديم.
    QTest::newRow("web page with a table pastes its text")
        << "العنوان\n1\n2"
        << "<p>العنوان</p><table><tr><td>1</td><td>2</td></tr></table>"
        << "A1"
        << CellValues{{"A1", Value::text("العنوان")},
                      {"A2", Value::number(1)},
                      {"A3", Value::number(2)},
                      {"B2", Value::text("قديم")}};
    // A cell spanning two columns takes E1 as well, which stays empty, so the 3 lands in F1.
    QTest::newRow("merged html cell")
        << ""
        << "<table><tr><td colspan=2>عنوان</td><td>3</td></tr></table>"
        << "D1"
        << CellValues{{"D1", Value::text("عنوان")}, {"E1", empty}, {"F1", Value::number(3)}};
}

void GridEditorTest::pasteFromOtherProgram()
{
    QFETCH(QString, text);
    QFETCH(QString, html);
    QFETCH(QString, at);
    QFETCH(CellValues, cells);

    Setup s;
    QVERIFY(QTest::qWaitForWindowActive(s.window.get()));
    // B2 gets a marker text so that a case can show which cells a paste leaves untouched.
    s.sheet()->setValue(2, 2, Value::text(QStringLiteral("قديم")));
    putOnClipboard(text, html);
    s.select(at);
    s.press(Qt::Key_V);

    for (const auto &[address, value] : cells) {
        const CellRef cell = *parseCellAddress(address);
        // No pasted cell may end up with a formula, whatever its text begins with.
        QVERIFY2(s.sheet()->formulaText(cell.row, cell.column).isEmpty(), qPrintable(address));
        QCOMPARE(s.sheet()->value(cell.row, cell.column), value);
    }
    // the pasted block is selected, its first cell current
    QCOMPARE(s.view()->currentIndex(), s.index(at));
    // The cursor is on the block's first cell, and the whole paste is one undo step.
    QCOMPARE(s.undo()->count(), 1);
}

void GridEditorTest::copyPutsTextAndTable_data()
{
    QTest::addColumn<QString>("block");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("cells"); // as the HTML's cells hold them
    QTest::addColumn<QString>("html");      // found in the HTML
    QTest::addColumn<bool>("same");         // read back alike from both (HTML folds a tab)

    // C1 is copied as its value 12, not its formula, and empty cells become empty fields. The HTML
    // table is marked right to left like the sheet.
    QTest::newRow("numbers, arabic text and a formula's value")
        << "A1:C2"
        << "5\t007\t12\n7\t\t"
        << QStringList{"<td>5</td>", "<td>007</td>", "<td>12</td>", "<td></td>"}
        << "<table dir=\"rtl\">" << true;
    // A single cell gives its bare text with no tab or line end, and a table of one row and one
    // cell.
    QTest::newRow("one cell") << "A3"
                              << "سكر" << QStringList{"<td>سكر</td>"} << "<tr><td>سكر</td></tr>"
                              << true;
    // In the text, a cell holding a line break, a tab or a quote is wrapped in quotes and its
    // quotes are doubled. In the HTML, a line break becomes <br> and the characters <, >, & and "
    // are escaped.
    QTest::newRow("line break, tab, quote and markup")
        << "E1:E4"
        << "\"a\nb\"\n\"x\ty\"\n\"\"\"q\"\"\"\n<b>&"
        << QStringList{"<td>a<br>b</td>", "<td>x\ty</td>", "<td>&quot;q&quot;</td>",
                       "<td>&lt;b&gt;&amp;</td>"}
        << "</table>" << false;
    // The block asks for 1000 rows, but copying stops at row 4. That is the sheet's last filled
    // row, because the test fills E4, so rows 3 and 4 come out as "سكر\t" and a bare "\t".
    QTest::newRow("whole columns stop at the last filled row")
        << "A1:B1000"
        << "5\t007\n7\t\nسكر\t\n\t" << QStringList{"<td>سكر</td>"} << "<tr>" << true;
}

void GridEditorTest::copyPutsTextAndTable()
{
    QFETCH(QString, block);
    QFETCH(QString, text);
    QFETCH(QStringList, cells);
    QFETCH(QString, html);
    QFETCH(bool, same);

    Setup s;
    QVERIFY(QTest::qWaitForWindowActive(s.window.get()));
    // E1:E4 are filled with text holding a line break, a tab, quotes and markup characters, so the
    // cases can check quoting and escaping.
    s.sheet()->setValue(1, 5, Value::text(QStringLiteral("a\nb")));
    s.sheet()->setValue(2, 5, Value::text(QStringLiteral("x\ty")));
    s.sheet()->setValue(3, 5, Value::text(QStringLiteral("\"q\"")));
    s.sheet()->setValue(4, 5, Value::text(QStringLiteral("<b>&")));
    s.select(block);
    s.press(Qt::Key_C);

    const QMimeData *mime = QGuiApplication::clipboard()->mimeData();
    QVERIFY(mime);
    QCOMPARE(mime->text(), text);
    for (const QString &cell : cells)
        QVERIFY2(mime->html().contains(cell),
                 qPrintable(cell + QStringLiteral(" in ") + mime->html()));
    QVERIFY(mime->html().contains(html));
    // what another program reads back from either form is the same block
    if (same)
        QCOMPARE(CellClipboard::fromHtml(mime->html()), CellClipboard::fromText(mime->text()));
    // Copying changes no cell, so it leaves nothing to undo.
    QVERIFY(!s.undo()->canUndo());
}

void GridEditorTest::formulaBar_data()
{
    QTest::addColumn<QString>("cell");
    QTest::addColumn<QString>("shown"); // in the bar's content line
    QTest::addColumn<QString>("typed"); // then Enter, or Escape when "escape:" leads
    QTest::addColumn<QString>("formula");
    QTest::addColumn<QString>("value"); // the cell's shown text after it

    // The bar shows C1's formula text. After =A1*3 the cell shows 5 × 3 = 15.
    QTest::newRow("formula shows its text") << "C1"
                                            << "=SUM(A1:A3)"
                                            << "=A1*3"
                                            << "=A1*3"
                                            << "15";
    // Typing a formula over a text cell makes it a formula, showing 5 + 7 = 12.
    QTest::newRow("text cell") << "A3"
                               << "سكر"
                               << "=A1+A2"
                               << "=A1+A2"
                               << "12";
    // Plain text typed over a number leaves no formula, and the cell shows the text.
    QTest::newRow("number, typed text") << "A1"
                                        << "5"
                                        << "خمسة"
                                        << ""
                                        << "خمسة";
    // Escape drops the typed =A1, so C1 keeps its sum and still shows 12.
    QTest::newRow("escape restores") << "C1"
                                     << "=SUM(A1:A3)"
                                     << "escape:=A1"
                                     << "=SUM(A1:A3)"
                                     << "12";
    // F9 lies outside the filled cells, so the bar starts empty.
    QTest::newRow("empty cell") << "F9"
                                << ""
                                << "12"
                                << ""
                                << "12";
}

void GridEditorTest::formulaBar()
{
    QFETCH(QString, cell);
    QFETCH(QString, shown);
    QFETCH(QString, typed);
    QFETCH(QString, formula);
    QFETCH(QString, value);

    Setup s;
    QVERIFY(QTest::qWaitForWindowActive(s.window.get()));
    // The bar is laid out right to left, like the sheet.
    QCOMPARE(s.bar()->layoutDirection(), Qt::RightToLeft);
    s.select(cell);
    QLineEdit *line = s.bar()->contentLine();
    // The address box names the selected cell, and the content line shows its formula, or its text
    // when it has none.
    QCOMPARE(s.bar()->addressBox()->text(), cell);
    QCOMPARE(line->text(), shown);

    line->setFocus();
    line->selectAll();
    const bool escape = typed.startsWith(u"escape:");
    // For an "escape:" row, only the part after the colon is typed.
    typeText(line, escape ? typed.section(u':', 1) : typed);
    QTest::keyClick(line, escape ? Qt::Key_Escape : Qt::Key_Return);

    const QModelIndex index = s.index(cell);
    QCOMPARE(s.sheet()->formulaText(index.row() + 1, index.column() + 1), formula);
    QCOMPARE(index.data().toString(), value);
    // The line then shows the formula, or for a plain value the value's text.
    QCOMPARE(line->text(), formula.isEmpty() ? value : formula);
    // Either key returns focus to the grid.
    QVERIFY(s.view()->hasFocus());
    // The workbook counts as saved afterwards only when Escape dropped the edit.
    QCOMPARE(s.book->Saved(), escape);
    // a change elsewhere shows in the bar at once
    s.sheet()->setValue(index.row() + 1, index.column() + 1, Value::text(QStringLiteral("تم")));
    // A value set directly on the sheet shows in the bar at once, with no new selection needed.
    QCOMPARE(line->text(), QStringLiteral("تم"));
}

void GridEditorTest::goToAddress_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("current"); // empty: refused, the current cell stays B2
    QTest::addColumn<int>("selected");    // cells

    QTest::newRow("cell") << "C12"
                          << "C12" << 1;
    // AB7 is column 28 and is accepted as an address.
    QTest::newRow("past the grid's columns") << "AB7"
                                             << "AB7" << 1;
    // Lower-case input is accepted, and the box then shows the address in upper case.
    QTest::newRow("lower case, far down") << "d500000"
                                          << "D500000" << 1;
    // A block makes its top-left cell current and selects all four of its cells.
    QTest::newRow("block") << "B3:C4"
                           << "B3" << 4;
    QTest::newRow("not an address") << "7AB"
                                    << "" << 1;
    // One row past the last one, which is row 1048576 (the find test reaches B1048576).
    QTest::newRow("past the last row") << "A1048577"
                                       << "" << 1;
    QTest::newRow("arabic letters") << "سكر"
                                    << "" << 1;
}

void GridEditorTest::goToAddress()
{
    QFETCH(QString, typed);
    QFETCH(QString, current);
    QFETCH(int, selected);

    Setup s;
    QVERIFY(QTest::qWaitForWindowActive(s.window.get()));
    // Records the messages the window asks during the test, so that a refusal can be counted and
    // its text read.
    MessageRecorder prompts;
    s.select("B2");
    QLineEdit *box = s.bar()->addressBox();
    box->setFocus();
    box->selectAll();
    typeText(box, typed);
    QTest::keyClick(box, Qt::Key_Return);

    const QModelIndex index = s.view()->currentIndex();
    QCOMPARE(cellAddress({index.row() + 1, index.column() + 1}),
             current.isEmpty() ? QStringLiteral("B2") : current);
    QCOMPARE(s.view()->selectionModel()->selectedIndexes().size(), selected);
    // A refused address asks exactly one message with the BadAddress text and leaves B2 current.
    // An accepted one asks nothing and shows the address in the box.
    QCOMPARE(prompts.asked.size(), current.isEmpty() ? 1 : 0);
    if (current.isEmpty())
        QCOMPARE(prompts.asked[0].text, errorText(ErrorCode::BadAddress));
    else
        QCOMPARE(box->text(), current);
}

void GridEditorTest::find_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("found"); // by Enter, then F3 each; empty: not found

    QTest::newRow("arabic text") << "A1"
                                 << "سكر" << QStringList{"A3"};
    // "ب" occurs in D2, E2 and D4. Starting from A1 the matches go row by row, and the fourth
    // search wraps back to D2.
    QTest::newRow("reading order, then wraps") << "A1"
                                               << "ب" << QStringList{"D2", "E2", "D4", "D2"};
    // "SUGAR" finds "brown Sugar" in E4, and since that is the only match, F3 stays on E4.
    QTest::newRow("case does not matter") << "A1"
                                          << "SUGAR" << QStringList{"E4", "E4"};
    // -2.5 is shown as "-2.5", which contains "2.5", so the search from E4 reaches F1.
    QTest::newRow("a number as shown") << "E4"
                                       << "2.5" << QStringList{"F1", "F1"};
    // The search matches C1's shown result 12, not its formula text.
    QTest::newRow("a formula's value") << "A1"
                                       << "12" << QStringList{"C1"};
    // The search begins after the current cell, so from D2 the first match is E2 rather than D2.
    QTest::newRow("starts after the current cell") << "D2"
                                                   << "ب" << QStringList{"E2"};
    QTest::newRow("from the last match wraps to the first") << "D4"
                                                            << "ب" << QStringList{"D2"};
    QTest::newRow("letters are in no number") << "A1"
                                              << "kg" << QStringList{};
    // A boolean is matched through its shown text "true".
    QTest::newRow("boolean") << "A1"
                             << "true" << QStringList{"G7"};
    // This row also triggers the loading below, which fills a million rows before the only match.
    QTest::newRow("far down a million rows") << "A1"
                                             << "آخر" << QStringList{"B1048576"};
    QTest::newRow("not found") << "A1"
                               << "قهوة" << QStringList{};
}

void GridEditorTest::find()
{
    QFETCH(QString, from);
    QFETCH(QString, text);
    QFETCH(QStringList, found);

    Setup s;
    Worksheet *sheet = s.sheet();
    sheet->setValue(2, 4, Value::text(QStringLiteral("باب")));
    sheet->setValue(2, 5, Value::text(QStringLiteral("كتاب")));
    sheet->setValue(4, 4, Value::text(QStringLiteral("حبر")));
    sheet->setValue(4, 5, Value::text(QStringLiteral("brown Sugar")));
    sheet->setValue(1, 6, Value::number(-2.5));
    sheet->setValue(7, 7, Value::boolean(true));
    // For this row, rows 10 up to one before kMaxRows hold numbers in column A, loaded as from a
    // file, and the matching text sits in column B of the very last row.
    if (text == u"آخر") {
        // loaded as from a file, below the cells the sum reads
        for (int row = 10; row < kMaxRows; ++row)
            sheet->loadCell(row, 1, Value::number(row), 0);
        sheet->loadCell(kMaxRows, 2, Value::text(QStringLiteral("السطر الآخر")), 0);
    }
    QVERIFY(QTest::qWaitForWindowActive(s.window.get()));
    MessageRecorder prompts;
    s.select(from);
    // Ctrl+F opens the find bar and puts focus on its line.
    s.press(Qt::Key_F);
    QVERIFY(s.findBar()->isVisible());
    QLineEdit *line = s.findBar()->line();
    QVERIFY(line->hasFocus());
    typeText(line, text);

    // The loop runs at least once: Enter for the first search and F3 for each later one. When
    // nothing is found, one Enter is pressed and the current cell must stay where it began.
    for (int i = 0; i < std::max<qsizetype>(found.size(), 1); ++i) {
        if (i == 0)
            QTest::keyClick(line, Qt::Key_Return);
        else
            QTest::keyClick(line, Qt::Key_F3);
        const QModelIndex current = s.view()->currentIndex();
        QCOMPARE(cellAddress({current.row() + 1, current.column() + 1}),
                 found.isEmpty() ? from : found[i]);
    }
    // A search that finds nothing asks exactly one message, naming the searched text inside «».
    QCOMPARE(prompts.asked.size(), found.isEmpty() ? 1 : 0);
    if (found.isEmpty())
        QCOMPARE(prompts.asked[0].text, QStringLiteral("لم يتم العثور على «%1»").arg(text));

    // Escape leaves the bar for the grid
    QTest::keyClick(line, Qt::Key_Escape);
    QVERIFY(!s.findBar()->isVisible());
    QVERIFY(s.view()->hasFocus());
}

void GridEditorTest::keys_data()
{
    // On the right-to-left sheet: A1:D1, F1, A1:A3, A7:A8 filled, H20 formatted only.
    QTest::addColumn<QString>("from");
    // Space-separated chords, in the form pressKeys reads.
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("current");
    // The selection, written as selectedBlocks writes it.
    QTest::addColumn<QString>("selected");
    QTest::addColumn<QString>("cells"); // "address=shown text" after the keys
    QTest::addColumn<bool>("editing");

    // Left and Right as the sheet is shown: Left goes away from column A.
    QTest::newRow("left is mirrored") << "A1"
                                      << "left"
                                      << "B1"
                                      << "B1"
                                      << "" << false;
    // A1:D1 is filled (C1 holds the formula and D1 holds 1), so Ctrl+Left stops at D1, the end of
    // the block.
    QTest::newRow("ctrl+left to the end of the block") << "A1"
                                                       << "ctrl+left"
                                                       << "D1"
                                                       << "D1"
                                                       << "" << false;
    // E1 is empty, so Ctrl+Left from the end of a block jumps to the next filled cell, F1.
    QTest::newRow("ctrl+left over a gap") << "D1"
                                          << "ctrl+left"
                                          << "F1"
                                          << "F1"
                                          << "" << false;
    // The same jump the other way, from F1 back across the empty E1 to D1.
    QTest::newRow("ctrl+right over a gap") << "F1"
                                           << "ctrl+right"
                                           << "D1"
                                           << "D1"
                                           << "" << false;
    QTest::newRow("ctrl+right to column A") << "C1"
                                            << "ctrl+right"
                                            << "A1"
                                            << "A1"
                                            << "" << false;
    // A1:A3 is filled, so Ctrl+Down stops at A3.
    QTest::newRow("ctrl+down to the end of the block") << "A1"
                                                       << "ctrl+down"
                                                       << "A3"
                                                       << "A3"
                                                       << "" << false;
    // A4:A6 are empty, so Ctrl+Down from A3 jumps to A7, which the test fills.
    QTest::newRow("ctrl+down over a gap") << "A3"
                                          << "ctrl+down"
                                          << "A7"
                                          << "A7"
                                          << "" << false;
    QTest::newRow("ctrl+down twice") << "A1"
                                     << "ctrl+down ctrl+down"
                                     << "A7"
                                     << "A7"
                                     << "" << false;
    // Going up from an empty cell stops at the first filled cell above it.
    QTest::newRow("ctrl+up from an empty cell") << "A5"
                                                << "ctrl+up"
                                                << "A3"
                                                << "A3"
                                                << "" << false;
    // A7 is the top of A7:A8, so Ctrl+Up jumps across the gap to A3.
    QTest::newRow("ctrl+up from the top of a block") << "A7"
                                                     << "ctrl+up"
                                                     << "A3"
                                                     << "A3"
                                                     << "" << false;
    // In a column with nothing in it, Ctrl+Up goes to row 1.
    QTest::newRow("ctrl+up in an empty column") << "E9"
                                                << "ctrl+up"
                                                << "E1"
                                                << "E1"
                                                << "" << false;
    QTest::newRow("ctrl+home") << "E9"
                               << "ctrl+home"
                               << "A1"
                               << "A1"
                               << "" << false;
    // H20 holds only a style and no value, yet Ctrl+End treats it as the last used cell.
    QTest::newRow("ctrl+end, a format counts") << "B2"
                                               << "ctrl+end"
                                               << "H20"
                                               << "H20"
                                               << "" << false;
    QTest::newRow("ctrl+shift+down selects") << "A1"
                                             << "ctrl+shift+down"
                                             << "A3"
                                             << "A1:A3"
                                             << "" << false;
    QTest::newRow("ctrl+shift+left selects") << "A1"
                                             << "ctrl+shift+left"
                                             << "D1"
                                             << "A1:D1"
                                             << "" << false;
    // Insertion and removal from either keyboard, with and without Shift; the rows stay
    // selected as far as the sheet is used.
    QTest::newRow("ctrl+= inserts") << "A2"
                                    << "ctrl+equal"
                                    << "A2"
                                    << "A2:H2"
                                    << "A2= A3=7 A4=سكر" << false;
    // Each insertion puts an empty row at 2, so the 7 moves down to A3. The new row is selected
    // out to column H, the last used column.
    QTest::newRow("ctrl+shift+= inserts") << "A2"
                                          << "ctrl+shift+plus"
                                          << "A2"
                                          << "A2:H2"
                                          << "A2= A3=7" << false;
    QTest::newRow("ctrl++ inserts") << "A2"
                                    << "ctrl+plus"
                                    << "A2"
                                    << "A2:H2"
                                    << "A2= A3=7" << false;
    QTest::newRow("keypad ctrl++ inserts") << "A2"
                                           << "kp+ctrl+plus"
                                           << "A2"
                                           << "A2:H2"
                                           << "A2= A3=7" << false;
    QTest::newRow("keypad ctrl+shift++ inserts") << "A2"
                                                 << "kp+ctrl+shift+plus"
                                                 << "A2"
                                                 << "A2:H2"
                                                 << "A2= A3=7" << false;
    // Removing row 2 moves سكر up to A2, and A3, which was A4, is empty.
    QTest::newRow("ctrl+- removes") << "A2"
                                    << "ctrl+minus"
                                    << "A2"
                                    << "A2:H2"
                                    << "A2=سكر A3=" << false;
    QTest::newRow("keypad ctrl+- removes") << "A2"
                                           << "kp+ctrl+minus"
                                           << "A2"
                                           << "A2:H2"
                                           << "A2=سكر" << false;
    // The keys of before stay as they were.
    QTest::newRow("f2 edits") << "A1"
                              << "f2"
                              << "A1"
                              << "A1"
                              << "A1=5" << true;
    // After F2, Escape closes the editor and A1 still shows 5.
    QTest::newRow("escape leaves the editor") << "A1"
                                              << "f2 escape"
                                              << "A1"
                                              << "A1"
                                              << "A1=5" << false;
    QTest::newRow("enter leaves the editor") << "A1"
                                             << "f2 return"
                                             << "A1"
                                             << "A1"
                                             << "A1=5" << false;
    // Tab moves one column away from A, to B1.
    QTest::newRow("tab") << "A1"
                         << "tab"
                         << "B1"
                         << "B1"
                         << "" << false;
    // Shift+Tab arrives as Key_Backtab with Shift held and moves back to A1.
    QTest::newRow("shift+tab") << "B1"
                               << "shift+backtab"
                               << "A1"
                               << "A1"
                               << "" << false;
}

void GridEditorTest::keys()
{
    QFETCH(QString, from);
    QFETCH(QString, keys);
    QFETCH(QString, current);
    QFETCH(QString, selected);
    QFETCH(QString, cells);
    QFETCH(bool, editing);
    // a key two of an action's shortcuts both match does nothing but this warning
    QTest::failOnWarning(QRegularExpression(QStringLiteral("Ambiguous")));

    Setup s;
    Worksheet *sheet = s.sheet();
    // D1, F1, A7 and A8 get the numbers 1 to 4, on top of the cells Setup filled.
    for (const auto &[address, n] : {std::pair{"D1", 1}, {"F1", 2}, {"A7", 3}, {"A8", 4}}) {
        const CellRef at = *parseCellAddress(QString::fromLatin1(address));
        sheet->setValue(at.row, at.column, Value::number(n));
    }
    // H20 is given style 1 and an empty value, so it is used only through its format.
    sheet->loadCell(20, 8, Value(), 1);
    QVERIFY(QTest::qWaitForWindowActive(s.window.get()));
    s.select(from);
    pressKeys(s.view(), keys);

    const QModelIndex index = s.view()->currentIndex();
    QCOMPARE(cellAddress({index.row() + 1, index.column() + 1}), current);
    QCOMPARE(selectedBlocks(s.view()), selected);
    // The editor opens or closes through events, so the check waits for the expected state.
    QTRY_COMPARE(s.view()->indexWidget(index) != nullptr, editing);
    // Each "address=text" entry is compared with the cell's display text, where "A2=" means A2
    // shows nothing.
    for (const QString &cell : cells.split(u' ', Qt::SkipEmptyParts))
        QCOMPARE(cell.section(u'=', 0, 0) + u'=' +
                     s.index(cell.section(u'=', 0, 0)).data().toString(),
                 cell);
}

void GridEditorTest::formulaBarDates_data()
{
    QTest::addColumn<QString>("code"); // the cell's number format
    QTest::addColumn<double>("serial");
    QTest::addColumn<QString>("shown");   // in the bar
    QTest::addColumn<QString>("typed");   // then Enter
    QTest::addColumn<QVariant>("stored"); // a serial, or the text stored

    // Serials as spreadsheet programs count them: days since 1899-12-30.
    QTest::newRow("iso") << "yyyy-mm-dd" << 46023.0 << "2026-01-01"
                         << "2026-01-15" << QVariant(46037.0);
    // 46085 − 46037 = 48 days after 15 January, which is 4 March 2026, shown with the day first.
    // The typed 15/01/2026 is read day first as well.
    QTest::newRow("day first") << "d/m/yyyy" << 46085.0 << "4/3/2026"
                               << "15/01/2026" << QVariant(46037.0);
    // The same serial shown with the month first. The typed 1/15/2026 is read month first, giving
    // 46037.
    QTest::newRow("month first") << "mm/dd/yyyy" << 46085.0 << "03/04/2026"
                                 << "1/15/2026" << QVariant(46037.0);
    // An ISO date is accepted even under a day-first format. 4 July 2026 is 170 days after 46037,
    // giving 46207.
    QTest::newRow("iso typed into day first") << "d/m/yyyy" << 46085.0 << "4/3/2026"
                                              << "2026-07-04" << QVariant(46207.0);
    // The bar shows the date as digits in the format's order, with a four-digit year. The typed
    // 4-3-26 is read day first as 4 March 2026.
    QTest::newRow("month name, two-digit year") << "dd-mmm-yy" << 46037.0 << "15-01-2026"
                                                << "4-3-26" << QVariant(46085.0);
    // The format's names are left out in the bar, which shows digits in the format's order, month
    // first. The typed 3/4/2026 is therefore read as 4 March.
    QTest::newRow("weekday and month names") << "dddd, mmmm d, yyyy" << 46037.0 << "01/15/2026"
                                             << "3/4/2026" << QVariant(46085.0);
    // 13:45 is 13.75 h ÷ 24 = 0.5729166…. The typed 08:05:30 is 29130 s ÷ 86400 = 0.337152777….
    QTest::newRow("time") << "hh:mm" << 0.5729166666666666 << "13:45"
                          << "08:05:30" << QVariant(0.33715277777777775);
    // The bar shows 24-hour time with seconds even for an AM/PM format. The typed 8:05 is 485 min
    // ÷ 1440 = 0.3368055….
    QTest::newRow("time of twelve hours") << "h:mm:ss AM/PM" << 0.5729166666666666 << "13:45:00"
                                          << "8:05" << QVariant(0.3368055555555556);
    // A date and a time combine into one serial: 46085 for 4 March 2026 plus 0.337152777… for
    // 08:05:30.
    QTest::newRow("date and time")
        << "yyyy-mm-dd hh:mm" << 46037.5729166666666666 << "2026-01-15 13:45"
        << "2026-03-04 08:05:30" << QVariant(46085.33715277777777775);
    // A date format with a fractional serial also shows its time, here 0.5 of a day, which is
    // 12:00. A typed date alone stores a whole number.
    QTest::newRow("a date's time is shown") << "d/m/yyyy" << 46037.5 << "15/1/2026 12:00"
                                            << "04/03/2026" << QVariant(46085.0);
    // A time format with a serial that has a day also shows the date. The typed 12:30 stores only
    // 750 min ÷ 1440 = 0.5208333….
    QTest::newRow("a time's day is shown") << "hh:mm" << 46037.5 << "2026-01-15 12:00"
                                           << "12:30" << QVariant(0.5208333333333334);
    // Words that do not read as a date are stored as text, even under a date format.
    QTest::newRow("words stay text") << "yyyy-mm-dd" << 46023.0 << "2026-01-01"
                                     << "غدا" << QVariant(QStringLiteral("غدا"));
    // Under a number format that is not a date, the bar shows the bare serial, and a typed date
    // stays text.
    QTest::newRow("not a date format") << "0.00" << 46023.0 << "46023"
                                       << "2026-01-15" << QVariant(QStringLiteral("2026-01-15"));
}

void GridEditorTest::formulaBarDates()
{
    QFETCH(QString, code);
    QFETCH(double, serial);
    QFETCH(QString, shown);
    QFETCH(QString, typed);
    QFETCH(QVariant, stored);

    Setup s;
    // The window lets go of the workbook while its styles and B5 are set up, and takes it again
    // with setWorkbook below.
    s.window->releaseWorkbook();
    // A stylesheet with one custom number format, id 164, holding the row's code escaped for the
    // attribute. Style index 1 uses that format, and index 0 is a plain one.
    const QString styles =
        QStringLiteral(
            R"(<styleSheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">)"
            R"(<numFmts count="1"><numFmt numFmtId="164" formatCode="%1"/></numFmts>)"
            R"(<cellXfs count="2"><xf numFmtId="0"/><xf numFmtId="164" applyNumberFormat="1"/>)"
            R"(</cellXfs></styleSheet>)")
            .arg(code.toHtmlEscaped());
    s.book->setCellStyles(CellStyles::parse(styles.toUtf8()));
    // B5 is row 5, column 2, loaded with style 1 so that it shows through the row's format.
    s.sheet()->loadCell(5, 2, Value::number(serial), 1);
    s.window->setWorkbook(s.book);
    QVERIFY(QTest::qWaitForWindowActive(s.window.get()));

    s.select(QStringLiteral("B5"));
    QLineEdit *line = s.bar()->contentLine();
    QCOMPARE(line->text(), shown);
    // figures read left to right in the right-to-left sheet: the date before its time
    QCOMPARE(line->layoutDirection(), Qt::LeftToRight);
    line->setFocus();
    line->selectAll();
    typeText(line, typed);
    QTest::keyClick(line, Qt::Key_Return);

    const Value v = s.sheet()->value(5, 2);
    // The type of the expected value decides the check: a double must match as a number, and
    // anything else must be stored text.
    if (stored.typeId() == QMetaType::Double) {
        QVERIFY(v.isNumber());
        // qFuzzyCompare allows a tiny relative difference in the serial. On failure, the stored
        // number is printed with 17 significant digits.
        QVERIFY2(qFuzzyCompare(v.asNumber(), stored.toDouble()),
                 qPrintable(QString::number(v.asNumber(), 'g', 17)));
    } else {
        QCOMPARE(v.kind(), Value::Kind::Text);
        QCOMPARE(v.asText(), stored.toString());
    }
    // The typed value keeps the cell's style 1, so its format still applies.
    QCOMPARE(s.sheet()->style(5, 2), 1u);
    // what the bar shows again is what was typed, in the format's own order
    if (v.isNumber())
        QCOMPARE(line->text(), s.model()->index(4, 1).data(Qt::EditRole).toString());
}

// Creates the application the widgets need and runs every private slot of GridEditorTest, once for
// each data row.
QTEST_MAIN(GridEditorTest)
#include "GridEditorTest.moc"
