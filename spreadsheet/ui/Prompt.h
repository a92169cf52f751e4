#pragma once

#include <QMessageBox>
#include <QString>
#include <functional>

class QWidget;

namespace spreadsheet {

// A question or notice as the spreadsheet window puts it to the user.
struct PromptRequest
{
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QString text;
    QMessageBox::StandardButtons buttons;
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
};

// Every message box of the spreadsheet window goes through here, in Arabic and right to left, so
// that a test can answer in place of the user without a modal loop.
class Prompt
{
public:
    using Answerer = std::function<QMessageBox::StandardButton(const PromptRequest &)>;

    // The button the user chose; closing the box counts as Cancel, or No when there is no Cancel.
    static QMessageBox::StandardButton ask(QWidget *parent, QMessageBox::Icon icon,
                                           const QString &text,
                                           QMessageBox::StandardButtons buttons,
                                           QMessageBox::StandardButton defaultButton);
    // A notice with one OK button, such as the run-time error message.
    static void tell(QWidget *parent, QMessageBox::Icon icon, const QString &text);

    // Answers every box instead of the user while set; an empty function brings the boxes back.
    static void setAnswerer(Answerer answerer);

private:
    static Answerer &answerer();
};

} // namespace spreadsheet
