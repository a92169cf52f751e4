/*
 * Holds the visible flag, treats the last open workbook as the active one, and hands quitting to
 * the GUI as a signal.
 */
#include "spreadsheet/book/Application.h"

namespace spreadsheet {

Application::Application(QObject *parent) : QObject(parent), m_workbooks(this) {}

void Application::setVisible(bool visible)
{
    // An unchanged value emits nothing.
    if (visible == m_visible)
        return;
    m_visible = visible;
    emit visibleChanged(visible);
}

Workbook *Application::ActiveWorkbook() const
{
    const int n = const_cast<Application *>(this)->m_workbooks.Count();
    return n > 0 ? m_workbooks.Item(n) : nullptr;
}

void Application::Quit()
{
    emit quitRequested();
}

} // namespace spreadsheet
