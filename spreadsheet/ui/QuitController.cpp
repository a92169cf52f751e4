#include "spreadsheet/ui/QuitController.h"

#include "spreadsheet/book/Application.h"
#include "spreadsheet/ui/SaveFlow.h"
#include "spreadsheet/ui/SpreadsheetWindow.h"

#include <QApplication>

namespace spreadsheet {

QuitController::QuitController(Application *app, SpreadsheetWindow *window, QObject *parent)
    : QObject(parent), m_app(app), m_window(window)
{
    connect(m_app, &Application::quitRequested, this, &QuitController::quitRequested);
}

QWidget *QuitController::dialogParent() const
{
    if (m_dialogParent)
        return m_dialogParent;
    if (m_window && m_window->isVisible())
        return m_window;
    return QApplication::activeWindow();
}

void QuitController::quitRequested()
{
    if (SaveFlow::askToSaveAll(m_app, dialogParent()) == QuitAnswer::Cancel) {
        emit quitCancelled();
        return;
    }
    m_app->setVisible(false);
    if (m_window)
        m_window->releaseWorkbook();
    m_app->Workbooks().closeAll();
    emit quitConfirmed();
}

} // namespace spreadsheet
