#pragma once

#include "MessageRecorder.h"
#include "spreadsheet/base/Error.h"

#include <QList>
#include <QMessageBox>

// The questions the save and quit paths put to the user, and the ways a user answers them when
// leaving, shared by the spreadsheet window's tests and the main window's.

inline QList<QMessageBox::StandardButton> buttons(const QList<int> &list)
{
    QList<QMessageBox::StandardButton> out;
    for (int b : list)
        out.append(QMessageBox::StandardButton(b));
    return out;
}

inline bool isSaveQuestion(const spreadsheet::Message &r)
{
    return r.buttons == (QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel) &&
           r.text.contains(QStringLiteral("هل تريد حفظ التغييرات التي أجريتها على المصنف؟"));
}

inline bool isOverwriteQuestion(const spreadsheet::Message &r)
{
    return r.buttons == (QMessageBox::Yes | QMessageBox::No) && r.defaultButton == QMessageBox::No;
}

// The run-time error message: its number and text first, a detail (a path, an OS message) after.
inline bool isErrorMessage(const spreadsheet::Message &r, spreadsheet::ErrorCode code)
{
    return r.icon == QMessageBox::Critical && r.buttons == QMessageBox::Ok &&
           r.text.startsWith(spreadsheet::Error{code, {}}.message());
}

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

inline const QList<LeavingCase> &leavingCases()
{
    static const QList<LeavingCase> cases = {
        {"nothing to save", false, {}, true, false},
        {"save", true, {QMessageBox::Save}, true, true},
        {"don't save", true, {QMessageBox::Discard}, true, false},
        {"cancel", true, {QMessageBox::Cancel}, false, false},
    };
    return cases;
}
