/*
 * Recognisers for the questions a MessageRecorder keeps, and the table of ways to leave with or
 * without unsaved work.
 */
#include "tests/support/SavePrompts.h"

// LeavingCase keeps its answers as ints; this casts each one to a button for the recorder.
QList<QMessageBox::StandardButton> buttons(const QList<int> &list)
{
    QList<QMessageBox::StandardButton> out;
    for (int b : list)
        out.append(QMessageBox::StandardButton(b));
    return out;
}

bool isSaveQuestion(const spreadsheet::Message &r)
{
    return r.buttons == (QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel) &&
           r.text.contains(QStringLiteral("هل تريد حفظ التغييرات التي أجريتها على المصنف؟"));
}

bool isOverwriteQuestion(const spreadsheet::Message &r)
{
    // Only the buttons and the No default tell this question apart; its text is not checked.
    return r.buttons == (QMessageBox::Yes | QMessageBox::No) && r.defaultButton == QMessageBox::No;
}

bool isErrorMessage(const spreadsheet::Message &r, spreadsheet::ErrorCode code)
{
    // An Error of this code with nothing else given yields the text the message must start with,
    // so any detail after it is allowed.
    return r.icon == QMessageBox::Critical && r.buttons == QMessageBox::Ok &&
           r.text.startsWith(spreadsheet::Error{code, {}}.message());
}

const QList<LeavingCase> &leavingCases()
{
    static const QList<LeavingCase> cases = {
        {"nothing to save", false, {}, true, false},
        {"save", true, {QMessageBox::Save}, true, true},
        {"don't save", true, {QMessageBox::Discard}, true, false},
        {"cancel", true, {QMessageBox::Cancel}, false, false},
    };
    return cases;
}
