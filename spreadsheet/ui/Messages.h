#pragma once

#include <QMessageBox>
#include <QString>
#include <functional>
#include <memory>

class QWidget;

namespace spreadsheet {

// A message box as the user is to see it.
struct Message
{
    QString caption; // empty: the program's caption, Messages::caption()
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QString text;
    Qt::TextFormat textFormat = Qt::AutoText;
    QMessageBox::StandardButtons buttons = QMessageBox::Ok;
    QMessageBox::StandardButton defaultButton = QMessageBox::Ok;
};

// Every message box of the program goes through here, the spreadsheet window's questions and
// the program's own messages alike, in Arabic and right to left, so that a test can answer
// in place of the user without a modal loop. A notice is a question with OK only.
namespace Messages {
using Answerer = std::function<QMessageBox::StandardButton(const Message &)>;

// The caption every box and dialog of the program carries, "مخزن": a window without a title of
// its own would show the executable's name instead.
QString caption();

// The button the user chose; closing the box counts as Cancel, or No when there is no Cancel.
QMessageBox::StandardButton ask(QWidget *parent, const Message &message);
QMessageBox::StandardButton ask(QWidget *parent, QMessageBox::Icon icon, const QString &text,
                                QMessageBox::StandardButtons buttons,
                                QMessageBox::StandardButton defaultButton);
// A notice with one OK button, such as the run-time error message.
void tell(QWidget *parent, QMessageBox::Icon icon, const QString &text);
// The box that ask() runs, not yet shown.
std::unique_ptr<QMessageBox> build(const Message &message, QWidget *parent = nullptr);

// Answers every box instead of the user while set (a notice's answer goes unused); an empty
// function brings the boxes back.
void setAnswerer(Answerer answerer);

} // namespace Messages

} // namespace spreadsheet
