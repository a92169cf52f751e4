#pragma once

#include "spreadsheet/model/CellObserver.h"
#include "spreadsheet/ui/SheetPrinter.h"

#include <QMainWindow>
#include <QPageLayout>
#include <vector>

class QLabel;
class QTabWidget;
class QTableView;

namespace spreadsheet {

class Application;
class FindBar;
class FormulaBar;
class GridEditor;
class SheetModel;
class UnsavedMark;
class Workbook;

// The spreadsheet component's own window: one tab per worksheet, each a grid of live, editable
// cells, laid out right to left when its sheet is, under a formula bar and a find bar (copy and
// paste, undo, find and the bars are GridEditor's work). It follows Application::Visible: shown
// and raised when it turns true, hidden when it turns false, and the user closing it turns it
// false.
//
// While the program's main window is open, closing this window only hides it. In last-window
// mode (after the main window has gone and left the spreadsheet open) it stands for the whole
// program: closing it asks about unsaved changes, and unless the user cancels, the process ends.
//
// Destroy it before the Application whose workbooks it shows.
class SpreadsheetWindow : public QMainWindow, private CellObserver
{
    Q_OBJECT
public:
    explicit SpreadsheetWindow(Application *app, QWidget *parent = nullptr);
    ~SpreadsheetWindow() override;

    Workbook *workbook() const { return m_book; }
    // Shows another workbook; null shows none. Showing the window binds the active workbook.
    void setWorkbook(Workbook *book);
    // Lets go of the workbook before it is closed.
    void releaseWorkbook() { setWorkbook(nullptr); }

    bool lastWindow() const { return m_lastWindow; }
    // In last-window mode the process ends when this window closes, and only then: Qt's own
    // quit on the last window closed is switched off, since it would race the question.
    void setLastWindow(bool last);

    // 1-based positions, as Workbook::Worksheets counts them.
    int sheetCount() const;
    QTableView *view(int position) const;
    SheetModel *model(int position) const;
    int currentSheet() const;
    void setCurrentSheet(int position);

    // Saves through SaveFlow (the changed-on-disk question, the error message). What Ctrl+S does.
    bool save();

    // Copy, paste, undo, find and the rest of the editing of the grids.
    GridEditor *editor() const { return m_editor; }

    // The status line: which cells form a circular reference, empty when none.
    QString statusText() const;

public slots:
    // The file name, with the unsaved mark while the workbook has unsaved changes (UnsavedMark).
    void updateTitle();
    // The current sheet's used range: to a printer chosen in the print dialog, or to a PDF file;
    // both on the page set up last (A4 portrait at first).
    void printSheet();
    void exportPdf();
    void pageSetup();

signals:
    // Last-window mode: the user closed the window and did not cancel; the process is ending.
    void quitConfirmed();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void follow(bool visible);
    void addSheetTab(int position);
    void makeSheet(int position);
    void refreshTabNames();
    void commitEdit();
    void clearSelection(QTableView *view);
    void cellChanged(Worksheet &sheet, int row, int column, const Value &before,
                     const Value &after) override;
    void resultChanged(Worksheet &sheet, int row, int column, const Value &before,
                       const Value &after) override;
    void rowsMoved(Worksheet &sheet, int first, int delta) override;
    // Once per turn of the event loop, however many cells changed.
    void scheduleStatus();
    void updateStatus();

    Application *m_app;
    Workbook *m_book = nullptr;
    QTabWidget *m_tabs;
    FormulaBar *m_formulaBar;
    FindBar *m_findBar;
    GridEditor *m_editor;
    // One a sheet, in tab order; a grid and its model null until the sheet is first shown.
    std::vector<QWidget *> m_pages;
    std::vector<QTableView *> m_views;
    std::vector<SheetModel *> m_models;
    QLabel *m_status;
    UnsavedMark *m_mark;
    bool m_statusPending = false;
    bool m_lastWindow = false;
    QPageLayout m_pageLayout = SheetPrinter::defaultLayout();
};

} // namespace spreadsheet
