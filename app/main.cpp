#include "forms/Appearance.h"
#include "forms/Form1.h"
#include "workbook/Module1.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    Appearance::apply(app);
    int exitCode = 1;
    {
        Form1 splash;
        if (splash.Form_Load())
            exitCode = app.exec();
    }
    Module1::release();
    return exitCode;
}
