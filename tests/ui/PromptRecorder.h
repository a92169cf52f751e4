#pragma once

#include "spreadsheet/ui/Prompt.h"

#include <QList>

// Answers the window's message boxes from a script and keeps what they said. A box with no answer
// left is answered with the button that changes nothing and counted as unexpected.
class PromptRecorder
{
public:
    explicit PromptRecorder(QList<QMessageBox::StandardButton> answers = {})
        : m_answers(std::move(answers))
    {
        spreadsheet::Prompt::setAnswerer([this](const spreadsheet::PromptRequest &request) {
            asked.append(request);
            if (!m_answers.isEmpty())
                return m_answers.takeFirst();
            ++unexpected;
            return request.buttons.testFlag(QMessageBox::Cancel) ? QMessageBox::Cancel
                   : request.buttons.testFlag(QMessageBox::No)   ? QMessageBox::No
                                                                 : QMessageBox::Ok;
        });
    }
    ~PromptRecorder() { spreadsheet::Prompt::setAnswerer({}); }
    PromptRecorder(const PromptRecorder &) = delete;
    PromptRecorder &operator=(const PromptRecorder &) = delete;

    QList<spreadsheet::PromptRequest> asked;
    int unexpected = 0;

private:
    QList<QMessageBox::StandardButton> m_answers;
};
