/*
 * Saves a made workbook under a data folder in a temporary directory, opens it through the
 * application's Workbooks as the program would, and builds a window on the application. onDisk
 * reopens the file separately to read a saved cell.
 */
#include "tests/support/WindowOnFile.h"

#include "spreadsheet/model/Worksheet.h"

#include <QDir>

// folder is built from dir, which is declared before it and so is constructed first.
WindowOnFile::WindowOnFile(std::unique_ptr<spreadsheet::Workbook> made, const QString &fileName,
                           const QString &filePassword)
    : folder(dir.filePath(QStringLiteral("data"))), path(folder + u'/' + fileName),
      password(filePassword)
{
    QDir().mkpath(folder);
    if (const spreadsheet::Status s = made->saveAs(path, password); !s)
        qFatal("cannot write the test workbook: %s", qPrintable(s.error().message()));
    book = app.Workbooks().Open(path, 0, password);
    window = std::make_unique<spreadsheet::SpreadsheetWindow>(&app);
}

spreadsheet::Value WindowOnFile::onDisk(int sheet, const QString &address) const
{
    // A file that fails to open gives a #FILE error value, which the test's comparison then
    // reports.
    auto back = spreadsheet::Workbook::open(path, password);
    return back ? back.value()->Worksheets(sheet)->Range(address).Value()
                : spreadsheet::Value::error(QStringLiteral("#FILE"));
}
