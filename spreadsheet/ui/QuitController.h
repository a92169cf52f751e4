#pragma once

#include <QObject>
#include <QPointer>

class QWidget;

namespace spreadsheet {

class Application;
class SpreadsheetWindow;

// What the spreadsheet component does on Application::Quit, as a spreadsheet application does
// when told to quit: asks about unsaved changes of each open workbook (save, don't save, cancel).
// Unless the user cancels, it hides and releases its window, closes the workbooks and emits
// quitConfirmed(); ending the process is the program's own step. A cancel emits quitCancelled()
// and changes nothing. Both signals come before Quit() returns.
class QuitController : public QObject
{
    Q_OBJECT
public:
    explicit QuitController(Application *app, SpreadsheetWindow *window = nullptr,
                            QObject *parent = nullptr);

    // The window the questions belong to; by default the spreadsheet window when it is shown,
    // otherwise the active window.
    void setDialogParent(QWidget *parent) { m_dialogParent = parent; }

signals:
    void quitConfirmed();
    void quitCancelled();

private:
    void quitRequested();
    QWidget *dialogParent() const;

    Application *m_app;
    QPointer<SpreadsheetWindow> m_window;
    QPointer<QWidget> m_dialogParent;
};

} // namespace spreadsheet
