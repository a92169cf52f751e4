#pragma once

#include <QString>
#include <optional>

namespace spreadsheet {

class Worksheet;

// A defined name of the workbook or of one worksheet. Names read from a file keep their formula
// as it came; a name the program defines is workbook-level, refers to cells of one of its
// worksheets and is written with that worksheet's name as it stands at the save, so that a
// renamed sheet is still found.
struct DefinedName
{
    QString name;
    QString formula; // as read, without a leading "="
    Worksheet *sheet = nullptr;
    QString cells;         // "$B:$F", with sheet
    bool defined = false;  // by the program: written at the next save
    int localSheet = -1;   // the worksheet (from 0) a local name belongs to; -1 for the workbook
    int localSheetId = -1; // the same as the file numbers it, among all its sheets
    bool moved = false;    // read, and its formula moved with its cells: written at the next save
};

// The worksheet name of a formula that is a plain reference to cells of one worksheet
// ("'Items list'!$B:$F", "Sheet1!$A$1:$F$9", "Sheet1!$2:$9"); nullopt for anything else (other
// files, several areas, #REF!, expressions).
std::optional<QString> referencedSheetName(QStringView formula);

// "'name'!cells", the name quoted as spreadsheet programs quote it.
QString sheetReference(const QString &sheetName, const QString &cells);

} // namespace spreadsheet
