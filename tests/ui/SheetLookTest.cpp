// The spreadsheet window showing tests/data/look/look.xlsx (made by openpyxl, its texts checked by
// LibreOffice; see make_look.py) as the file says: formatted numbers and dates, fonts, colours,
// alignments, column widths and row heights, hidden rows and columns, merged cells and frozen
// panes, right to left on the first sheet. Every expected value is the file's content as the
// script wrote it.

#include "spreadsheet/format/SheetLook.h"
#include "MillionRowLooks.h"
#include "spreadsheet/book/Application.h"
#include "spreadsheet/book/Workbook.h"
#include "spreadsheet/model/CellAddress.h"
#include "spreadsheet/model/Worksheet.h"
#include "spreadsheet/ui/SheetModel.h"
#include "spreadsheet/ui/SheetView.h"
#include "spreadsheet/ui/SpreadsheetWindow.h"

#include <QBrush>
#include <QFile>
#include <QFont>
#include <QHash>
#include <QHeaderView>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>
#include <memory>

using namespace spreadsheet;

namespace {

// The directory holding look.xlsx and shown.tsv, taken from the MAKHZAN_LOOK_DATA macro, which
// must be defined when this file is compiled.
const QString kData = QStringLiteral(MAKHZAN_LOOK_DATA);
// The name of the right-to-left sheet; rows find their sheet by comparing it with each sheet's
// Name(), so it must match the workbook exactly.
const QString kStock = QStringLiteral("المخزون");
const QString kSummary = QStringLiteral("Summary");

// The fixture open in the window, shown.
struct Opened
{
    // Members are destroyed in reverse order, so the window, declared last, goes before the
    // application it was built on.
    Application app;
    // Not owned here: the workbook is handed to the application's Workbooks() collection in the
    // constructor, which returns this pointer.
    Workbook *book = nullptr;
    std::unique_ptr<SpreadsheetWindow> window;

    // Each test row builds its own Opened, so no row sees another's edits, scrolling or current
    // sheet. A failed read calls qFatal, which ends the whole run rather than one row. The 1000 by
    // 700 size gives frozenPanes its scroll ranges and visible panes.
    Opened()
    {
        // The result is false when reading fails, and then error() holds the message printed by
        // qFatal.
        auto read = Workbook::open(kData + QStringLiteral("/look.xlsx"), QString(), &app);
        if (!read)
            qFatal("look.xlsx: %s", qPrintable(read.error().message()));
        book = app.Workbooks().add(std::move(read).value());
        window = std::make_unique<SpreadsheetWindow>(&app);
        window->resize(1000, 700);
        // The window is shown through the application, not the window itself;
        // SpreadsheetWindowTest checks that the window follows this setting.
        app.setVisible(true);
    }
    // Searches positions 1 to worksheetCount(), the numbering Worksheets() uses. Returns 0 when no
    // sheet has the name, for example a misspelt sheet in shown.tsv.
    int position(const QString &sheet) const
    {
        for (int i = 1; i <= book->worksheetCount(); ++i) {
            if (book->Worksheets(i)->Name() == sheet)
                return i;
        }
        return 0;
    }
    SheetView *view(const QString &sheet) const
    {
        // The sheet is made current first because a sheet's grid is made only when it is shown;
        // qobject_cast then gives null if the view is not a SheetView, which callers check.
        window->setCurrentSheet(position(sheet));
        return qobject_cast<SheetView *>(window->view(position(sheet)));
    }
    QModelIndex cell(const QString &sheet, const QString &address) const
    {
        const auto ref = parseCellAddress(address);
        // parseCellAddress counts from 1 and the model from 0, so "B4" becomes index(3, 1). The
        // result is used without a check, so the address must parse.
        return window->model(position(sheet))->index(ref->row - 1, ref->column - 1);
    }
};

// Gives "#rrggbb" in lower case through QColor::name(), or an empty string when the role is unset,
// which the expected values write as "".
QString colourName(const QVariant &brush)
{
    return brush.isValid() ? brush.value<QBrush>().color().name() : QString();
}

// A row or column of the file measured in its own unit.
enum class Size
{
    Characters,     // a width of the file's
    BaseCharacters, // the sheet's default from its base width
    Points,         // a height of the file's
    // A hidden section, whose expected size is 0 pixels.
    Hidden
};

} // namespace

// Registers Size so it can be a QTest data column and be read back with QFETCH.
Q_DECLARE_METATYPE(Size)

class SheetLookTest : public QObject
{
    Q_OBJECT
private slots:
    // Each slot ending in _data fills a table, and QTest runs the slot of the same name once per
    // row of it.
    void shownTexts_data();
    void shownTexts();
    void cellLook_data();
    void cellLook();
    void sections_data();
    void sections();
    void spans_data();
    void spans();
    void frozenPanes_data();
    void frozenPanes();
    void frozenCellEditsInItsPane();
    void millionRows();
};

// Every line of shown.tsv not starting with '#' must hold exactly four tab-separated fields:
// sheet, cell, a label used only in the row's name, and the text the cell must show.
void SheetLookTest::shownTexts_data()
{
    QTest::addColumn<QString>("sheet");
    QTest::addColumn<QString>("cell");
    QTest::addColumn<QString>("shown");

    QFile f(kData + QStringLiteral("/shown.tsv"));
    QVERIFY(f.open(QIODevice::ReadOnly | QIODevice::Text));
    while (!f.atEnd()) {
        // readLine keeps the line end, and chopped(1) removes its last character before splitting.
        const QString line = QString::fromUtf8(f.readLine()).chopped(1);
        if (line.startsWith(u'#'))
            continue;
        const QStringList fields = line.split(u'\t');
        // A line with the wrong number of fields fails the data function, so no rows of this test
        // run at all.
        QCOMPARE(fields.size(), 4);
        // Rows are named like "Summary!B4 label", so a failure points at the line of the file.
        QTest::addRow("%s!%s %s", qPrintable(fields[0]), qPrintable(fields[1]),
                      qPrintable(fields[2]))
            << fields[0] << fields[1] << fields[3];
    }
}

void SheetLookTest::shownTexts()
{
    QFETCH(QString, sheet);
    QFETCH(QString, cell);
    QFETCH(QString, shown);

    Opened o;
    const QModelIndex index = o.cell(sheet, cell);
    // The shown text is the number as formatted by the file, for example a date in its pattern.
    QCOMPARE(index.data(Qt::DisplayRole).toString(), shown);
    // Editing starts from the number as typed, not from its shown text; a date or time as the
    // user types one: its fields as numbers in the format's order, a clock of 24 hours.
    static const QHash<QString, QString> typedDates{
        {QStringLiteral("المخزون!G3"), QStringLiteral("15/03/2026")},
        {QStringLiteral("المخزون!G4"), QStringLiteral("5-01-2026")},
        {QStringLiteral("المخزون!G5"), QStringLiteral("31/12/2025")},
        {QStringLiteral("المخزون!H3"), QStringLiteral("13:45")},
        {QStringLiteral("المخزون!H4"), QStringLiteral("09:05")},
        {QStringLiteral("المخزون!H5"), QStringLiteral("18:30:15")},
        {QStringLiteral("Summary!B4"), QStringLiteral("2026-03-15 13:45")},
    };
    // Cells missing from the table must edit as the worksheet's shownValue converted with toText;
    // shownValue counts from 1, so index (2, 6) is read as row 3, column 7. The key is sheet, "!"
    // and cell, as in "المخزون!G3".
    QCOMPARE(
        index.data(Qt::EditRole).toString(),
        typedDates.value(sheet + u'!' + cell, o.book->Worksheets(o.position(sheet))
                                                  ->shownValue(index.row() + 1, index.column() + 1)
                                                  .toText()));
}

// One row per cell: expected font, colours as "#rrggbb", and alignment flags.
void SheetLookTest::cellLook_data()
{
    QTest::addColumn<QString>("sheet");
    QTest::addColumn<QString>("cell");
    QTest::addColumn<QString>("family");
    QTest::addColumn<double>("points");
    QTest::addColumn<bool>("bold");
    QTest::addColumn<bool>("italic");
    // An empty foreground means the model gives no ForegroundRole, and the view draws in its own
    // text colour.
    QTest::addColumn<QString>("foreground"); // empty: the view's own
    QTest::addColumn<QString>("background");
    QTest::addColumn<int>("alignment");

    // right and left carry AlignAbsolute, so they name the physical side even on the right-to-left
    // sheet; centre and middle have no side to fix.
    const int right = Qt::AlignRight | Qt::AlignAbsolute, left = Qt::AlignLeft | Qt::AlignAbsolute;
    const int centre = Qt::AlignHCenter, middle = Qt::AlignVCenter;
    const QString calibri = QStringLiteral("Calibri");
    QTest::newRow("merged title: bold 16 white on navy, centred")
        << kStock << "A1" << calibri << 16.0 << true << false << "#ffffff"
        << "#1f4e79" << (centre | middle);
    QTest::newRow("header: bold on light blue, centred")
        << kStock << "C2" << calibri << 11.0 << true << false << ""
        << "#d9e1f2" << (centre | middle);
    QTest::newRow("plain Arabic text in the theme's text colour")
        << kStock << "B3" << calibri << 11.0 << false << false << "#000000"
        << "" << (right | middle);
    QTest::newRow("Latin code aligned right by the file")
        << kStock << "A3" << calibri << 11.0 << false << false << "#000000"
        << "" << (right | middle);
    QTest::newRow("Arabic text aligned left by the file")
        << kStock << "B4" << calibri << 11.0 << false << false << "#000000"
        << "" << (left | middle);
    // Numbers expect plain AlignRight without AlignAbsolute, unlike the text rows. int() gives the
    // value the column's type, which QTest checks when the row is streamed.
    QTest::newRow("low stock: bold dark red on yellow, a number")
        << kStock << "C5" << calibri << 11.0 << true << false << "#9c0006"
        << "#ffff00" << int(Qt::AlignRight | middle);
    QTest::newRow("negative value red by its number format")
        << kStock << "E5" << calibri << 11.0 << false << false << "#ff0000"
        << "" << int(Qt::AlignRight | middle);
    QTest::newRow("italic red note aligned left")
        << kStock << "J3" << calibri << 11.0 << false << true << "#ff0000"
        << "" << (left | middle);
    QTest::newRow("Arial 9 bold italic blue") << kStock << "J4"
                                              << "Arial" << 9.0 << true << true << "#0070c0"
                                              << "" << (left | middle);
    QTest::newRow("merged note centred both ways")
        << kStock << "B12" << calibri << 11.0 << false << false << "#000000"
        << "" << (centre | middle);
    QTest::newRow("theme accent 1 font (4F81BD in openpyxl's theme)")
        << kSummary << "A1" << calibri << 12.0 << true << false << "#4f81bd"
        << "" << (left | middle);
    QTest::newRow("theme accent 2 fill (C0504D in openpyxl's theme)")
        << kSummary << "C2" << calibri << 11.0 << false << false << "#000000"
        << "#c0504d" << (left | middle);
    QTest::newRow("centred at the top")
        << kSummary << "C3" << calibri << 11.0 << false << false << "#000000"
        << "" << int(centre | Qt::AlignTop);
}

// Each role is read from the model index, not from a painted view, so no window needs to be
// exposed.
void SheetLookTest::cellLook()
{
    QFETCH(QString, sheet);
    QFETCH(QString, cell);
    QFETCH(QString, family);
    QFETCH(double, points);
    QFETCH(bool, bold);
    QFETCH(bool, italic);
    QFETCH(QString, foreground);
    QFETCH(QString, background);
    QFETCH(int, alignment);

    Opened o;
    const QModelIndex index = o.cell(sheet, cell);
    const QFont font = index.data(Qt::FontRole).value<QFont>();
    QCOMPARE(font.family(), family);
    // Compared exactly, so the point size must come through unrounded, such as 9.0 for the Arial
    // cell.
    QCOMPARE(font.pointSizeF(), points);
    QCOMPARE(font.bold(), bold);
    QCOMPARE(font.italic(), italic);
    QCOMPARE(colourName(index.data(Qt::ForegroundRole)), foreground);
    QCOMPARE(colourName(index.data(Qt::BackgroundRole)), background);
    // Keeps the horizontal, vertical and absolute bits and drops any others the model may set, so
    // only the alignment the file gives is compared.
    const int mask = Qt::AlignHorizontal_Mask | Qt::AlignVertical_Mask | Qt::AlignAbsolute;
    QCOMPARE(index.data(Qt::TextAlignmentRole).toInt() & mask, alignment);
}

// Sizes are given in the file's own unit and turned into pixels by sections(), which uses the
// view's digit width and row conversion.
void SheetLookTest::sections_data()
{
    QTest::addColumn<QString>("sheet");
    QTest::addColumn<Qt::Orientation>("orientation");
    QTest::addColumn<int>("section"); // 1-based, as the file counts
    QTest::addColumn<Size>("unit");
    QTest::addColumn<double>("size");

    const auto across = Qt::Horizontal, down = Qt::Vertical;
    QTest::newRow("narrow code column") << kStock << across << 1 << Size::Characters << 10.0;
    QTest::newRow("wide name column") << kStock << across << 2 << Size::Characters << 28.0;
    QTest::newRow("date column") << kStock << across << 7 << Size::Characters << 14.0;
    QTest::newRow("hidden cost column") << kStock << across << 9 << Size::Hidden << 0.0;
    QTest::newRow("note column") << kStock << across << 10 << Size::Characters << 24.0;
    // Columns with no width of their own take the sheet's default from its base width, 8
    // characters here, converted with baseColumnPixels.
    QTest::newRow("column without a width")
        << kStock << across << 11 << Size::BaseCharacters << 8.0;
    QTest::newRow("far column without a width")
        << kStock << across << 26 << Size::BaseCharacters << 8.0;
    QTest::newRow("title row") << kStock << down << 1 << Size::Points << 30.0;
    QTest::newRow("header row") << kStock << down << 2 << Size::Points << 22.0;
    QTest::newRow("item row") << kStock << down << 3 << Size::Points << 15.0;
    QTest::newRow("hidden row") << kStock << down << 6 << Size::Hidden << 0.0;
    QTest::newRow("tall row") << kStock << down << 8 << Size::Points << 28.0;
    // A row far past those the file describes must still take the default height, 15 points.
    QTest::newRow("row far down") << kStock << down << 900 << Size::Points << 15.0;
    QTest::newRow("sheet's own default width")
        << kSummary << across << 2 << Size::Characters << 12.0;
    QTest::newRow("wide column, left to right")
        << kSummary << across << 3 << Size::Characters << 30.0;
    QTest::newRow("hidden column, left to right") << kSummary << across << 4 << Size::Hidden << 0.0;
    QTest::newRow("sheet's own default height") << kSummary << down << 2 << Size::Points << 18.0;
    QTest::newRow("tall row, left to right") << kSummary << down << 3 << Size::Points << 40.0;
}

void SheetLookTest::sections()
{
    QFETCH(QString, sheet);
    QFETCH(Qt::Orientation, orientation);
    QFETCH(int, section);
    QFETCH(Size, unit);
    QFETCH(double, size);

    Opened o;
    SheetView *view = o.view(sheet);
    QVERIFY(view);
    // Every column conversion scales by the digit width, so a zero width would make every expected
    // size zero and hide errors.
    QVERIFY(view->digitWidth() > 0);
    // Stays 0 for Size::Hidden, so a hidden section must also report size 0.
    int pixels = 0;
    switch (unit) {
    case Size::Characters:
        pixels = SheetLook::columnPixels(size, view->digitWidth());
        break;
    case Size::BaseCharacters:
        pixels = SheetLook::baseColumnPixels(int(size), view->digitWidth());
        break;
    case Size::Points:
        pixels = view->rowPixels(size);
        break;
    case Size::Hidden:
        break;
    }
    // The panes hold the same sizes as the view under them.
    for (QTableView *v : view->views()) {
        QHeaderView *header =
            orientation == Qt::Horizontal ? v->horizontalHeader() : v->verticalHeader();
        // The data counts sections from 1 and QHeaderView from 0, hence section - 1.
        QCOMPARE(header->isSectionHidden(section - 1), unit == Size::Hidden);
        QCOMPARE(header->sectionSize(section - 1), pixels);
    }
}

// On Summary, column D is hidden, so the 2 by 2 span at C5 covers C and D though only C shows.
void SheetLookTest::spans_data()
{
    QTest::addColumn<QString>("sheet");
    QTest::addColumn<QString>("cell");
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("columns");

    QTest::newRow("title across five columns") << kStock << "A1" << 1 << 5;
    QTest::newRow("two by two note") << kStock << "B12" << 2 << 2;
    QTest::newRow("not merged") << kStock << "A2" << 1 << 1;
    QTest::newRow("across a hidden column, left to right") << kSummary << "C5" << 2 << 2;
}

// Spans are read at the merged cell's top-left, and each pane must report the same span.
void SheetLookTest::spans()
{
    QFETCH(QString, sheet);
    QFETCH(QString, cell);
    QFETCH(int, rows);
    QFETCH(int, columns);

    Opened o;
    SheetView *view = o.view(sheet);
    const QModelIndex index = o.cell(sheet, cell);
    for (QTableView *v : view->views()) {
        QCOMPARE(v->rowSpan(index.row(), index.column()), rows);
        QCOMPARE(v->columnSpan(index.row(), index.column()), columns);
    }
}

// Summary freezes one column and no rows, so it gets only the columns pane.
void SheetLookTest::frozenPanes_data()
{
    QTest::addColumn<QString>("sheet");
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("columns");
    QTest::addColumn<Qt::LayoutDirection>("direction");

    QTest::newRow("rows and columns, right to left") << kStock << 2 << 2 << Qt::RightToLeft;
    QTest::newRow("one column, left to right") << kSummary << 0 << 1 << Qt::LeftToRight;
}

void SheetLookTest::frozenPanes()
{
    QFETCH(QString, sheet);
    QFETCH(int, rows);
    QFETCH(int, columns);
    QFETCH(Qt::LayoutDirection, direction);

    Opened o;
    SheetView *view = o.view(sheet);
    // visualRect and mapToGlobal need a laid-out, shown window; before exposure the geometry would
    // be meaningless.
    QVERIFY(QTest::qWaitForWindowExposed(o.window.get()));
    QCOMPARE(view->layoutDirection(), direction);
    QCOMPARE(view->frozenRows(), rows);
    QCOMPARE(view->frozenColumns(), columns);
    // A pane exists only in a direction with frozen lines, and the corner only when both
    // directions have them.
    QCOMPARE(view->frozenRowsPane() != nullptr, rows > 0);
    QCOMPARE(view->frozenColumnsPane() != nullptr, columns > 0);
    QCOMPARE(view->frozenCornerPane() != nullptr, rows > 0 && columns > 0);

    // Where each pane shows the frozen cell in its care, on the screen, before scrolling.
    const QModelIndex corner = view->model()->index(0, 0);
    // top is a cell of the first row three columns past the frozen ones, and side a cell of the
    // first column three rows past them; on Summary top is index(0, 4) and side index(3, 0).
    const QModelIndex top = view->model()->index(0, columns + 3);
    const QModelIndex side = view->model()->index(rows + 3, 0);
    // Maps the cell's rectangle into screen coordinates, so a pane and the main view can be
    // compared although their viewports differ.
    auto onScreen = [](QTableView *v, const QModelIndex &index) {
        const QRect r = v->visualRect(index);
        return QRect(v->viewport()->mapToGlobal(r.topLeft()), r.size());
    };
    std::vector<std::pair<QTableView *, QModelIndex>> held;
    if (view->frozenCornerPane())
        held.emplace_back(view->frozenCornerPane(), corner);
    if (view->frozenRowsPane())
        held.emplace_back(view->frozenRowsPane(), top);
    if (view->frozenColumnsPane())
        held.emplace_back(view->frozenColumnsPane(), side);
    // Each pane must draw its cell exactly where the main view draws it, so the pane covers the
    // view without a visible seam.
    for (const auto &[pane, index] : held) {
        QVERIFY(pane->isVisible());
        QCOMPARE(onScreen(pane, index), onScreen(view, index));
    }
    // The frozen columns sit on the sheet's start side, against the row numbers.
    if (QTableView *pane = view->frozenColumnsPane()) {
        // On a right-to-left sheet the frozen columns lie against the right edge of the main
        // viewport, otherwise against its left edge.
        const QRect port(view->viewport()->mapToGlobal(QPoint(0, 0)), view->viewport()->size());
        const QRect shown(pane->viewport()->mapToGlobal(QPoint(0, 0)), pane->viewport()->size());
        if (direction == Qt::RightToLeft)
            QCOMPARE(shown.right(), port.right());
        else
            QCOMPARE(shown.left(), port.left());
    }

    // Far down and across: the frozen corner stays; the top pane follows across only, the side
    // pane down only.
    const QPoint cornerBefore = onScreen(view, corner).topLeft();
    // Scrolls as far as possible both ways; the next two checks make sure the sheet and window
    // left room to scroll, or the following checks would prove nothing.
    view->horizontalScrollBar()->setValue(view->horizontalScrollBar()->maximum());
    view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum());
    QVERIFY(view->horizontalScrollBar()->value() > 0);
    QVERIFY(view->verticalScrollBar()->value() > 0);
    if (QTableView *pane = view->frozenCornerPane())
        QCOMPARE(onScreen(pane, corner).topLeft(), cornerBefore);
    if (QTableView *pane = view->frozenRowsPane()) {
        // The frozen-rows pane never scrolls down but follows the main view across.
        QCOMPARE(pane->verticalScrollBar()->value(), 0);
        QCOMPARE(pane->horizontalScrollBar()->value(), view->horizontalScrollBar()->value());
    }
    if (QTableView *pane = view->frozenColumnsPane()) {
        QCOMPARE(pane->horizontalScrollBar()->value(), 0);
        QCOMPARE(pane->verticalScrollBar()->value(), view->verticalScrollBar()->value());
        // The frozen-columns pane scrolls down with the view but keeps the first column where it
        // was before scrolling.
        QCOMPARE(onScreen(pane, corner).left(), cornerBefore.x());
    }

    // Moving to a cell past the frozen ones brings it out from under them; moving to a frozen
    // cell scrolls nothing.
    const QModelIndex beyond = view->model()->index(rows + 1, columns + 1);
    // Making a cell current scrolls the view until the cell is visible.
    view->setCurrentIndex(beyond);
    const QRect cell = view->visualRect(beyond);
    QVERIFY(view->viewport()->rect().contains(cell));
    // The frozen rows and columns cover bands of the main viewport of these sizes; on the stock
    // sheet the band's height is rows 1 and 2, 30 and 22 points in pixels.
    int frozenHeight = 0, frozenWidth = 0;
    for (int r = 0; r < rows; ++r)
        frozenHeight += view->rowHeight(r);
    for (int c = 0; c < columns; ++c)
        frozenWidth += view->columnWidth(c);
    QVERIFY(cell.top() >= frozenHeight);
    // In right to left the frozen columns sit at the right, so the cell's right edge must stay
    // left of the viewport width less their width.
    if (direction == Qt::RightToLeft)
        QVERIFY(cell.right() < view->viewport()->width() - frozenWidth);
    else
        QVERIFY(cell.left() >= frozenWidth);
    const int across = view->horizontalScrollBar()->value(),
              down = view->verticalScrollBar()->value();
    view->setCurrentIndex(corner);
    // Moving to the first cell keeps the scroll position in a direction with frozen lines, since
    // the cell is already shown in a pane. On Summary, which freezes no rows, the view must scroll
    // back up, so the vertical value becomes 0.
    QCOMPARE(view->horizontalScrollBar()->value(), columns > 0 ? across : 0);
    QCOMPARE(view->verticalScrollBar()->value(), rows > 0 ? down : 0);

    // Ctrl+Home goes to the first cell that scrolls, as in spreadsheet programs.
    view->setFocus();
    // Ctrl+Home must land on the first unfrozen cell: index(2, 2), C3, on the stock sheet and
    // index(0, 1), B1, on Summary.
    view->setCurrentIndex(view->model()->index(rows + 40, columns + 9));
    QTest::keyClick(view, Qt::Key_Home, Qt::ControlModifier);
    QCOMPARE(view->currentIndex(), view->model()->index(rows, columns));
}

// A4 lies past the two frozen rows but in the frozen columns, so its editor must open in the
// columns pane, not in the main view under it. After Return the edit is stored and focus goes back
// to the main view.
void SheetLookTest::frozenCellEditsInItsPane()
{
    Opened o;
    SheetView *view = o.view(kStock);
    QVERIFY(QTest::qWaitForWindowExposed(o.window.get()));
    const QModelIndex code = o.cell(kStock, QStringLiteral("A4"));
    view->setFocus();
    view->setCurrentIndex(code);
    QTest::keyClick(view, Qt::Key_F2);
    auto *editor = qobject_cast<QLineEdit *>(view->frozenColumnsPane()->indexWidget(code));
    QVERIFY(editor);
    QVERIFY(!view->indexWidget(code));
    editor->setText(QStringLiteral("A-102"));
    QTest::keyClick(editor, Qt::Key_Return);
    // QTRY_VERIFY because the editor commits and closes from a queued call.
    QTRY_VERIFY(!view->frozenColumnsPane()->indexWidget(code));
    QCOMPARE(o.book->Worksheets(o.position(kStock))->value(4, 1).asText(), "A-102");
    QTRY_VERIFY(view->hasFocus());
}

// A single value in the last row makes the sheet's model as long as kMaxRows.
void SheetLookTest::millionRows()
{
    // A sheet sized as LibreOffice writes one.
    Application app;
    Workbook *book = app.Workbooks().add(std::make_unique<Workbook>());
    Worksheet *sheet = book->addWorksheet(QStringLiteral("حركات"));
    sheet->setValue(kMaxRows, 1, Value::number(1));
    sheet->setLook(SheetLook::read(millionRowLooks()));
    // The look holds one row entry for each thousand rows, and the header must hide as many
    // sections as there are entries.
    QCOMPARE(int(sheet->look().rows().size()), kMaxRows / 1000);

    SpreadsheetWindow window(&app);
    app.setVisible(true);
    auto *view = qobject_cast<SheetView *>(window.view(1));
    QVERIFY(view);
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(view->model()->rowCount(), kMaxRows);
    QCOMPARE(view->verticalHeader()->hiddenSectionCount(), kMaxRows / 1000);
    // Rows with no height of their own use the header's default, 12.8 points through rowPixels.
    QCOMPARE(view->verticalHeader()->defaultSectionSize(), view->rowPixels(12.8));
    // Scrolling to the bottom must reach the last row, so it lies inside the viewport afterwards.
    view->scrollToBottom();
    QVERIFY(view->verticalScrollBar()->value() > 0);
    QVERIFY(
        view->viewport()->rect().contains(view->visualRect(view->model()->index(kMaxRows - 1, 0))));
    // How long reading, opening and scrolling take is bench_sheet_window's measure.
}

// QTEST_MAIN creates the application and runs every slot; the moc include is needed because the
// Q_OBJECT class is declared in this file.
QTEST_MAIN(SheetLookTest)
#include "SheetLookTest.moc"
