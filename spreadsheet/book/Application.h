#pragma once

#include "spreadsheet/book/Workbooks.h"
#include "spreadsheet/book/WorksheetFunction.h"

#include <QObject>

namespace spreadsheet {

// The spreadsheet component as the program drives it: its open workbooks, whether its window is
// shown, its worksheet functions, and quitting. The window itself belongs to the GUI, which
// follows visibleChanged() and quitRequested().
class Application : public QObject
{
    Q_OBJECT
public:
    explicit Application(QObject *parent = nullptr);

    spreadsheet::Workbooks &Workbooks() { return m_workbooks; }
    bool Visible() const { return m_visible; }
    void setVisible(bool visible);
    const spreadsheet::WorksheetFunction &WorksheetFunction() const { return m_functions; }
    // The workbook opened last.
    Workbook *ActiveWorkbook() const;
    // Asks the component to end; the GUI asks about unsaved changes and may refuse.
    void Quit();

signals:
    void visibleChanged(bool visible);
    void quitRequested();

private:
    spreadsheet::Workbooks m_workbooks;
    spreadsheet::WorksheetFunction m_functions;
    bool m_visible = false;
};

// What the automation interface reaches without an object: the active workbook and the rows of
// a worksheet.
class Global
{
public:
    explicit Global(Application *app) : m_app(app) {}
    Workbook *ActiveWorkbook() const { return m_app->ActiveWorkbook(); }
    RowsInfo Rows() const { return {}; }

private:
    Application *m_app;
};

} // namespace spreadsheet
