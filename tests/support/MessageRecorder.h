#pragma once

#include "spreadsheet/ui/Messages.h"

#include <QList>
#include <QStringList>

// Stands in for the user at every message box while it lives and keeps what the boxes said. The
// stock program's own messages (plain text, OK only, no icon) are kept as texts; the spreadsheet
// window's boxes are kept whole and answered from a script. A window box with no
// answer left is answered with the button that changes nothing and counted as unexpected.
class MessageRecorder
{
public:
    explicit MessageRecorder(QList<QMessageBox::StandardButton> answers = {});
    ~MessageRecorder();
    MessageRecorder(const MessageRecorder &) = delete;
    MessageRecorder &operator=(const MessageRecorder &) = delete;

    // The answers to the window's boxes to come; what the window asked so far, and the captions
    // seen, are forgotten.
    void answerWith(QList<QMessageBox::StandardButton> answers);

    QStringList told;                  // the program's messages
    QList<spreadsheet::Message> asked; // the window's boxes
    int unexpected = 0;
    QStringList captions; // of every box, in order

private:
    QMessageBox::StandardButton answer(const spreadsheet::Message &message);

    QList<QMessageBox::StandardButton> m_answers;
};
