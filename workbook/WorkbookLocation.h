#pragma once

#include "spreadsheet/base/Error.h"

#include <QString>

// Which workbook the program opens when none is named. A copy of the program in a folder of its
// own (a zovil.dat beside it, or a folder the user may write) keeps the workbook there, as it
// always has. An installed program, in a folder the user cannot write or in the bin folder of an
// installation, keeps it in the user's data folder, where the first start makes a starter
// workbook.
class WorkbookLocation
{
public:
    WorkbookLocation(QString programFolder, QString dataFolder);

    // The workbook to open.
    QString path() const;
    // Whether it is the one beside the program.
    bool besideTheProgram() const { return m_beside; }
    // Makes the starter workbook, encrypted with password, when the workbook belongs in the
    // data folder and is not there yet. Answers whether it made one. Errors: SaveFailed.
    [[nodiscard]] spreadsheet::Result<bool> prepare(const QString &password) const;

    // A bin folder with the program's desktop entry under ../share: an installation, whose
    // folders are no place for a user's data even when the user may write them.
    static bool isInstalledIn(const QString &programFolder);

private:
    QString m_programFolder;
    QString m_dataFolder;
    bool m_beside;
};
