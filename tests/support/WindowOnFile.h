#pragma once

#include "spreadsheet/book/Application.h"
#include "spreadsheet/model/Value.h"
#include "spreadsheet/book/Workbook.h"
#include "spreadsheet/ui/SpreadsheetWindow.h"

#include <QString>
#include <QTemporaryDir>
#include <memory>

// A workbook saved to a file of its own, in a folder of its own (which a test may take away),
// read back into an application as the program opens its workbook, with the spreadsheet window
// following it (made, not shown). The window goes before the application.
struct WindowOnFile
{
    WindowOnFile(std::unique_ptr<spreadsheet::Workbook> made, const QString &fileName,
                 const QString &password = {});

    // A cell as the file on disk holds it.
    spreadsheet::Value onDisk(int sheet, const QString &address) const;

    QTemporaryDir dir;
    QString folder;
    QString path;
    QString password;
    spreadsheet::Application app;
    spreadsheet::Workbook *book = nullptr;
    std::unique_ptr<spreadsheet::SpreadsheetWindow> window;
};
