#include "forms/Appearance.h"
#include "forms/Form1.h"
#include "forms/Form2.h"
#include "forms/ReportWindow.h"
#include "spreadsheet/Application.h"
#include "spreadsheet/ui/SpreadsheetWindow.h"
#include "workbook/Module1.h"

#include <QApplication>
#include <QMenuBar>
#include <QPointer>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    Appearance::apply(app);
    int exitCode = 1;
    {
        // The spreadsheet component outlives every window that shows its workbooks, and the
        // program, not Module1, owns it: the main window lets go of the shared handles while
        // the component asks about unsaved changes on quit.
        spreadsheet::Application excel;
        Module1::useApplication(&excel);
        // The one window of the component: it follows Visible from here to the end.
        spreadsheet::SpreadsheetWindow sheetWindow(&excel);
        ReportWindow::addMenu(sheetWindow.menuBar(), &excel, &sheetWindow);

        // The splash window owns the main window. It goes when the main window hands the
        // program over to the spreadsheet window, or at the end.
        QPointer<Form1> splash = new Form1;
        if (splash->Form_Load()) {
            Form2 *form = splash->mainWindow();
            form->setSpreadsheetWindow(&sheetWindow);
            QObject::connect(form, &Form2::handedOver, splash.data(), &QObject::deleteLater);
            exitCode = app.exec();
        }
        delete splash.data();
        Module1::release();
    }
    return exitCode;
}
