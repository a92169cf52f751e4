/*
 * Builds the stock program's plain-text messages under the shared caption and hands them to
 * spreadsheet::Messages to be built or shown, so they look like every other box.
 */
#include "forms/MessageBox.h"

#include <QMessageBox>

QString MessageBox::caption()
{
    return spreadsheet::Messages::caption();
}

spreadsheet::Message MessageBox::message(const QString &text)
{
    spreadsheet::Message message;
    message.caption = caption();
    message.text = text;
    message.textFormat = Qt::PlainText;
    return message;
}

// Only the icon, the buttons and the text format are compared; the caption and text play no part
// in the test.
bool MessageBox::isOwn(const spreadsheet::Message &message)
{
    return message.icon == QMessageBox::NoIcon && message.buttons == QMessageBox::Ok &&
           message.textFormat == Qt::PlainText;
}

std::unique_ptr<QMessageBox> MessageBox::build(const QString &text, QWidget *parent)
{
    return spreadsheet::Messages::build(message(text), parent);
}

void MessageBox::show(const QString &text, QWidget *parent)
{
    (void)spreadsheet::Messages::ask(parent, message(text));
}
