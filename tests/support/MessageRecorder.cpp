/*
 * Makes itself the global answerer for spreadsheet Messages while it lives; the destructor clears
 * the answerer instead of restoring any earlier one.
 */
#include "tests/support/MessageRecorder.h"

MessageRecorder::MessageRecorder(QList<QMessageBox::StandardButton> answers)
    : m_answers(std::move(answers))
{
    spreadsheet::Messages::setAnswerer(
        [this](const spreadsheet::Message &message) { return answer(message); });
}

MessageRecorder::~MessageRecorder()
{
    spreadsheet::Messages::setAnswerer({});
}

void MessageRecorder::answerWith(QList<QMessageBox::StandardButton> answers)
{
    m_answers = std::move(answers);
    asked.clear();
    captions.clear();
    unexpected = 0;
}

QMessageBox::StandardButton MessageRecorder::answer(const spreadsheet::Message &message)
{
    captions.append(message.caption);
    // The program's own messages (MessageBox) are plain text with OK only and no icon.
    if (message.icon == QMessageBox::NoIcon && message.buttons == QMessageBox::Ok &&
        message.textFormat == Qt::PlainText) {
        told.append(message.text);
        return QMessageBox::Ok;
    }
    asked.append(message);
    if (!m_answers.isEmpty())
        return m_answers.takeFirst();
    ++unexpected;
    // Once the script is used up, the answer is Cancel if that button is offered, else No, else
    // Ok.
    return message.buttons.testFlag(QMessageBox::Cancel) ? QMessageBox::Cancel
           : message.buttons.testFlag(QMessageBox::No)   ? QMessageBox::No
                                                         : QMessageBox::Ok;
}
