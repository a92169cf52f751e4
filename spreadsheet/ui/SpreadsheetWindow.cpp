/*
 * Main window for one workbook: a formula bar, a find bar and one tab per worksheet, plus a menu
 * of file actions and an edit menu filled by the GridEditor. setWorkbook rebuilds the tabs and
 * registers the window as the workbook's observer. Each tab's SheetModel and SheetView are made
 * only when view() first asks for them, and the editor is pointed at the current grid. Observer
 * callbacks collapse into one deferred status update that names any circular reference. Showing
 * follows the Application's visibility. A close either just hides the window or, for the last
 * window, asks to save and ends the event loop.
 */
#include "spreadsheet/ui/SpreadsheetWindow.h"

#include "spreadsheet/book/Application.h"
#include "spreadsheet/book/Workbook.h"
#include "spreadsheet/formula/Calculation.h"
#include "spreadsheet/model/CellAddress.h"
#include "spreadsheet/model/Worksheet.h"
#include "spreadsheet/ui/CellDelegate.h"
#include "spreadsheet/ui/EditHistory.h"
#include "spreadsheet/ui/FindBar.h"
#include "spreadsheet/ui/FormulaBar.h"
#include "spreadsheet/ui/GridEditor.h"
#include "spreadsheet/ui/MenuShortcutStyle.h"
#include "spreadsheet/ui/Messages.h"
#include "spreadsheet/ui/SaveFlow.h"
#include "spreadsheet/ui/SheetModel.h"
#include "spreadsheet/ui/SheetPrinter.h"
#include "spreadsheet/ui/SheetView.h"
#include "spreadsheet/ui/UnsavedMark.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QMenuBar>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

namespace spreadsheet {

SpreadsheetWindow::SpreadsheetWindow(Application *app, QWidget *parent)
    : QMainWindow(parent), m_app(app), m_tabs(new QTabWidget(this)),
      m_formulaBar(new FormulaBar(this)), m_findBar(new FindBar(this)),
      m_editor(new GridEditor(this, m_formulaBar, m_findBar)), m_status(new QLabel(this)),
      m_mark(new UnsavedMark(this))
{
    // The window itself is always right to left; each SheetView sets its own direction from its
    // sheet.
    setLayoutDirection(Qt::RightToLeft);
    m_tabs->setTabPosition(QTabWidget::South);
    m_tabs->setDocumentMode(true);
    auto *central = new QWidget(this);
    auto *column = new QVBoxLayout(central);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(m_formulaBar);
    column->addWidget(m_findBar);
    column->addWidget(m_tabs, 1);
    setCentralWidget(central);
    statusBar()->addWidget(m_status, 1);
    resize(960, 640);

    QMenu *file = menuBar()->addMenu(QStringLiteral("ملف"));
    QAction *saveAction = file->addAction(QStringLiteral("حفظ"));
    saveAction->setShortcut(QKeySequence::Save);
    // The result is dropped here, since save already refreshes the title.
    connect(saveAction, &QAction::triggered, this, [this] { (void)save(); });
    file->addSeparator();
    QAction *printAction = file->addAction(QStringLiteral("طباعة..."));
    printAction->setShortcut(QKeySequence::Print);
    connect(printAction, &QAction::triggered, this, &SpreadsheetWindow::printSheet);
    QAction *pdfAction = file->addAction(QStringLiteral("تصدير PDF..."));
    connect(pdfAction, &QAction::triggered, this, &SpreadsheetWindow::exportPdf);
    QAction *setupAction = file->addAction(QStringLiteral("إعداد الصفحة..."));
    connect(setupAction, &QAction::triggered, this, &SpreadsheetWindow::pageSetup);
    file->addSeparator();
    QAction *closeAction = file->addAction(QStringLiteral("إغلاق"));
    closeAction->setShortcut(QKeySequence::Close);
    connect(closeAction, &QAction::triggered, this, &QWidget::close);

    QMenu *edit = menuBar()->addMenu(QStringLiteral("تحرير"));
    m_editor->addActions(edit);
    auto *menuStyle = new MenuShortcutStyle(this);
    menuStyle->applyTo(file);
    menuStyle->applyTo(edit);
    // The editor is handed commitEdit, which finds an open cell editor in the grid or any of its
    // frozen panes.
    m_editor->setCommitEdit([this] { commitEdit(); });
    connect(m_tabs, &QTabWidget::currentChanged, this, [this] {
        // a sheet's grid is made when it is first shown
        m_editor->setView(view(currentSheet()));
        updateStatus();
    });
    // An undo or redo brings forward the cells it wrote.
    connect(m_editor->history(), &EditHistory::restored, this,
            [this](Worksheet *sheet, RangeRef block) {
                // Without a book, position 0 is passed, which setCurrentSheet ignores.
                setCurrentSheet(m_book ? m_book->positionOf(sheet) : 0);
                m_editor->show(block);
            });

    if (m_app) {
        connect(m_app, &Application::visibleChanged, this, &SpreadsheetWindow::follow);
        // This catches up with an application that was already visible before the connection was
        // made.
        if (m_app->Visible())
            follow(true);
    }
    updateTitle();
}

SpreadsheetWindow::~SpreadsheetWindow()
{
    releaseWorkbook();
}

void SpreadsheetWindow::printSheet()
{
    const int position = currentSheet();
    // Position 0 means there is no tab, so there is nothing to print.
    if (position < 1)
        return;
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageLayout(m_pageLayout);
    printer.setDocName(m_book->Worksheets(position)->Name());
    QPrintDialog dialog(&printer, this);
    dialog.setWindowTitle(Messages::caption());
    if (dialog.exec() != QDialog::Accepted)
        return;
    // The layout chosen in the dialog is kept for later prints, exports and setups even if this
    // print then fails.
    m_pageLayout = printer.pageLayout();
    // A temporary printer is enough, because it only refers to the view and the sheet for this
    // call. Zero pages means painting could not start.
    if (SheetPrinter(*view(position), *m_book->Worksheets(position)).print(printer) == 0)
        Messages::tell(this, QMessageBox::Critical, QStringLiteral("تعذرت الطباعة"));
}

void SpreadsheetWindow::exportPdf()
{
    const int position = currentSheet();
    if (position < 1)
        return;
    const Worksheet *sheet = m_book->Worksheets(position);
    const QString folder = QFileInfo(m_book->FullName()).absolutePath();
    const QString path = QFileDialog::getSaveFileName(
        this, Messages::caption(), folder + u'/' + sheet->Name() + QStringLiteral(".pdf"),
        QStringLiteral("PDF (*.pdf)"));
    // A cancelled dialog gives an empty path.
    if (path.isEmpty())
        return;
    if (Status s = SheetPrinter(*view(position), *sheet).writePdf(path, m_pageLayout); !s)
        Messages::tell(this, QMessageBox::Critical, s.error().message());
}

void SpreadsheetWindow::pageSetup()
{
    // A throwaway printer carries the layout into the dialog and back out; m_pageLayout changes
    // only on accept.
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageLayout(m_pageLayout);
    QPageSetupDialog dialog(&printer, this);
    dialog.setWindowTitle(Messages::caption());
    if (dialog.exec() == QDialog::Accepted)
        m_pageLayout = printer.pageLayout();
}

void SpreadsheetWindow::setWorkbook(Workbook *book)
{
    // Rebinding the same workbook does nothing unless its sheet count changed, and binding null
    // while holding null does nothing either.
    if (book == m_book && (!book || sheetCount() == book->worksheetCount()))
        return;
    // The current position is read before the tabs go, so a rebuild of the same book can return to
    // it.
    const int current = currentSheet();
    if (m_book)
        m_book->removeObserver(this);
    // Tabs are removed before views, models and pages are deleted, and the three vectors are
    // emptied together so they stay aligned with the tabs.
    while (m_tabs->count() > 0)
        m_tabs->removeTab(0);
    qDeleteAll(m_views);
    m_views.clear();
    qDeleteAll(m_models);
    m_models.clear();
    qDeleteAll(m_pages);
    m_pages.clear();

    const bool same = book == m_book;
    // Only a different workbook makes the editor forget; rebuilding the same one keeps its state.
    if (!same)
        m_editor->forget();
    m_book = book;
    if (m_book) {
        m_book->addObserver(this);
        for (int i = 1; i <= m_book->worksheetCount(); ++i)
            addSheetTab(i);
        // For a new book the first tab added stays current.
        if (same)
            setCurrentSheet(current);
    }
    m_editor->setView(view(currentSheet()));
    updateTitle();
    updateStatus();
}

void SpreadsheetWindow::addSheetTab(int position)
{
    // Only the tab: the grid waits until the sheet is first shown (makeSheet), so that opening
    // the window costs one sheet's grid, whatever the others hold.
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    // The three vectors grow in step; a null model and view mark a sheet whose grid is not made
    // yet.
    m_pages.push_back(page);
    m_models.push_back(nullptr);
    m_views.push_back(nullptr);
    m_tabs->addTab(page, m_book->Worksheets(position)->Name());
}

void SpreadsheetWindow::makeSheet(int position)
{
    // position is 1-based and has already been range-checked by view().
    const size_t at = size_t(position - 1);
    if (m_views[at])
        return;
    Worksheet *sheet = m_book->Worksheets(position);
    auto *model = new SheetModel(sheet, this);
    // The model is owned by the window; the view is reparented to the page when the layout adds it
    // below.
    auto *view = new SheetView(model);

    auto *clear = new QAction(view);
    clear->setShortcut(QKeySequence::Delete);
    // A widget-level shortcut fires Delete only while the grid has focus, not in the formula bar
    // or an open editor.
    clear->setShortcutContext(Qt::WidgetShortcut);
    connect(clear, &QAction::triggered, this, [this, view] { clearSelection(view); });
    view->addAction(clear);

    // The message waits until the editor has closed, so that the box does not steal the
    // editor's focus in the middle of its commit.
    connect(
        model, &SheetModel::editRefused, this,
        [this](const QString &message) { Messages::tell(this, QMessageBox::Critical, message); },
        Qt::QueuedConnection);

    m_editor->watch(model);
    m_models[at] = model;
    m_views[at] = view;
    m_pages[at]->layout()->addWidget(view);
    // at once, not at the layout's next turn: the tab may be on the screen already
    view->show();
}

void SpreadsheetWindow::refreshTabNames()
{
    // Tab i shows sheet i + 1.
    for (int i = 0; i < m_tabs->count(); ++i)
        m_tabs->setTabText(i, m_book->Worksheets(i + 1)->Name());
}

void SpreadsheetWindow::setLastWindow(bool last)
{
    m_lastWindow = last;
    // Qt's automatic quit is switched off, because closeEvent asks about saving and exits itself.
    if (last)
        QGuiApplication::setQuitOnLastWindowClosed(false);
}

int SpreadsheetWindow::sheetCount() const
{
    return int(m_views.size());
}

QTableView *SpreadsheetWindow::view(int position) const
{
    if (position < 1 || position > sheetCount())
        return nullptr;
    // Asked for, a sheet's grid is made: whoever asks is about to show or edit it.
    const_cast<SpreadsheetWindow *>(this)->makeSheet(position);
    return m_views[size_t(position - 1)];
}

SheetModel *SpreadsheetWindow::model(int position) const
{
    // Going through view() makes the model and the view together.
    return view(position) ? m_models[size_t(position - 1)] : nullptr;
}

int SpreadsheetWindow::currentSheet() const
{
    // An empty tab widget reports -1, which becomes 0, meaning no sheet.
    return m_tabs->currentIndex() + 1;
}

void SpreadsheetWindow::setCurrentSheet(int position)
{
    if (position >= 1 && position <= sheetCount())
        m_tabs->setCurrentIndex(position - 1);
}

void SpreadsheetWindow::follow(bool visible)
{
    if (!visible) {
        hide();
        return;
    }
    // Binding the workbook it already shows changes nothing: tab, selection and scroll stay.
    setWorkbook(m_app->ActiveWorkbook());
    // Names are refreshed even when setWorkbook returned early, since renaming a sheet keeps the
    // count.
    refreshTabNames();
    updateTitle();
    if (isMinimized())
        showNormal();
    else
        show();
    raise();
    activateWindow();
}

void SpreadsheetWindow::commitEdit()
{
    // The cast gives null when there is no current sheet.
    auto *sheetView = qobject_cast<SheetView *>(view(currentSheet()));
    if (!sheetView)
        return;
    // The grid sets no index widgets of its own, so a widget on the current cell is its editor;
    // a frozen cell's is in its pane.
    const QModelIndex index = sheetView->currentIndex();
    for (QTableView *view : sheetView->views()) {
        QWidget *editor = view->indexWidget(index);
        if (!editor)
            continue;
        QAbstractItemDelegate *delegate = view->itemDelegateForIndex(index);
        // The view writes the editor's text to the model and then closes the editor without moving
        // the current cell.
        emit delegate->commitData(editor);
        emit delegate->closeEditor(editor, QAbstractItemDelegate::NoHint);
        // At most one editor is expected, so the search stops at the first found.
        return;
    }
}

bool SpreadsheetWindow::save()
{
    // Text still being typed is committed first, so it is part of the save.
    commitEdit();
    const bool saved = SaveFlow::save(m_book, this);
    updateTitle();
    return saved;
}

void SpreadsheetWindow::clearSelection(QTableView *view)
{
    m_editor->clear(view);
}

void SpreadsheetWindow::updateTitle()
{
    const QString path = m_book ? m_book->FullName() : QString();
    const QString name = path.isEmpty() ? QStringLiteral("مصنف") : QFileInfo(path).fileName();
    setWindowTitle(name + QStringLiteral("[*]"));
    m_mark->setWorkbook(m_book);
}

// Each observer callback only schedules, so many changes in one pass make one status update.
void SpreadsheetWindow::cellChanged(Worksheet &, int, int, const Value &, const Value &)
{
    scheduleStatus();
}

void SpreadsheetWindow::resultChanged(Worksheet &, int, int, const Value &, const Value &)
{
    scheduleStatus();
}

void SpreadsheetWindow::rowsMoved(Worksheet &, int, int)
{
    scheduleStatus();
}

void SpreadsheetWindow::scheduleStatus()
{
    // The first change posts a zero-delay timer, and later ones add nothing until it fires. The
    // flag is cleared before updating, so a change during the update schedules again.
    if (m_statusPending)
        return;
    m_statusPending = true;
    QTimer::singleShot(0, this, [this] {
        m_statusPending = false;
        updateStatus();
    });
}

QString SpreadsheetWindow::statusText() const
{
    const formula::Calculation *calc = m_book ? m_book->calculation() : nullptr;
    if (!calc)
        return {};
    const auto circle = calc->circle();
    // With no circular reference the status line is emptied.
    if (circle.empty())
        return {};
    // as a spreadsheet program names them: the sheet where it is not the one in view
    constexpr size_t kShown = 6;
    QStringList cells;
    // At most six cells are listed. Example: a circle of 9 cells shows six addresses followed by
    // an ellipsis.
    for (size_t i = 0; i < circle.size() && i < kShown; ++i) {
        const auto &at = circle[i];
        QString cell = cellAddress(CellRef{at.row, at.column});
        // at.sheet is 0-based while tab positions are 1-based.
        if (at.sheet + 1 != currentSheet())
            cell = sheetReference(m_book->Worksheets(at.sheet + 1)->Name(), cell);
        // each address kept left to right inside the Arabic line
        cells << QChar(0x2066) + cell + QChar(0x2069);
    }
    if (circle.size() > kShown)
        cells << QStringLiteral("…");
    return QStringLiteral("مرجع دائري: ") + cells.join(QStringLiteral("، "));
}

void SpreadsheetWindow::updateStatus()
{
    m_status->setText(statusText());
}

void SpreadsheetWindow::closeEvent(QCloseEvent *event)
{
    commitEdit();
    // A window that is not the last one is only hidden, with no save prompt.
    if (!m_lastWindow) {
        event->accept();
        if (m_app)
            m_app->setVisible(false);
        return;
    }
    // With an application every workbook is asked about; without one, only this window's book.
    const QuitAnswer answer =
        m_app ? SaveFlow::askToSaveAll(m_app, this) : SaveFlow::askToSave(m_book, this);
    if (answer == QuitAnswer::Cancel) {
        // Ignoring the event keeps the window open.
        event->ignore();
        updateTitle();
        return;
    }
    event->accept();
    if (m_app)
        m_app->setVisible(false);
    // The signal is emitted before exit, so directly connected receivers run first.
    emit quitConfirmed();
    QCoreApplication::exit(0);
}

} // namespace spreadsheet
