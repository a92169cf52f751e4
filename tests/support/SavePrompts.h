#pragma once

#include "spreadsheet/base/Error.h"
#include "tests/support/MessageRecorder.h"

#include <QList>
#include <QMessageBox>

// The questions the save and quit paths put to the user, and the ways a user answers them when
// leaving, shared by the spreadsheet window's tests and the main window's.

QList<QMessageBox::StandardButton> buttons(const QList<int> &list);

bool isSaveQuestion(const spreadsheet::Message &r);

bool isOverwriteQuestion(const spreadsheet::Message &r);

// The run-time error message: its number and text first, a detail (a path, an OS message) after.
bool isErrorMessage(const spreadsheet::Message &r, spreadsheet::ErrorCode code);

// Leaving with or without unsaved work: the answers given to the save question, whether the
// program goes, and whether the work reaches the file.
struct LeavingCase
{
    const char *name;
    bool edited;
    QList<int> answers;
    bool quits;
    bool saved;
};

const QList<LeavingCase> &leavingCases();
