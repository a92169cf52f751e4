#pragma once

#include <QString>

namespace spreadsheet {

// Every failure the component reports. The set is closed: each code has one number and one
// Arabic text in the table of ErrorCode.cpp, which is what the run-time error message shows. A
// program using the component keeps its own failures in a list of its own (ErrorCategory).
enum class ErrorCode
{
    None = 0,
    Overflow,       // a floating-point result overflowed or was invalid
    TypeMismatch,   // a value that cannot be turned into text or a number
    LookupFailed,   // a look-up found no row
    BadAddress,     // a cell or range address that does not parse
    SheetMissing,   // a worksheet position that the workbook does not have
    FileMissing,    // the workbook file does not exist
    FileUnreadable, // the file exists but cannot be read (a folder, no permission)
    WrongPassword,  // the password does not open the file
    NotAWorkbook,   // the file is not a spreadsheet workbook at all
    DamagedFile,    // a workbook whose contents are broken or fail their integrity check
    SaveFailed,     // the new file could not be written; the old one is untouched
    TextTooLong,    // a text longer than a cell holds
    Locked,         // another copy of the program holds the workbook
    ChangedOnDisk,  // the file was changed by another program since it was opened
    JournalFailed,  // the recovery journal beside the workbook could not be written
    ReadOnlyFile,   // the workbook file or its folder cannot be written: no save will go through
    OutOfMemory,    // the memory ran out while the workbook was read
    BadFormula,     // a formula text that does not parse
    SheetFull,      // inserted rows would push cells past the last row of the worksheet
    BackupFailed,   // the copy of the file kept before a save could not be made: nothing saved
    DuplicateSheetName, // two sheets of the workbook named alike (case aside): not opened
    Program,            // a failure in the list of the program using the component (ErrorCategory)
};

// How many codes there are: the message table holds one row for each, in this order.
inline constexpr int kErrorCodeCount = int(ErrorCode::Program) + 1;

// The number that the run-time error message shows for a code.
int errorNumber(ErrorCode code);
// The Arabic text that the run-time error message shows for a code.
QString errorText(ErrorCode code);
// Whether a code is one of the program's own refusals, or a failure whose way forward is the
// user's (free space, a folder's permissions): what was asked is not done and nothing broke.
// The user is told its text alone, as the program's own messages are, with no run-time error
// number and no developer's detail.
bool isPlainRefusal(ErrorCode code);

} // namespace spreadsheet
