#pragma once

#include "spreadsheet/ui/Messages.h"

#include <QString>
#include <memory>

class QMessageBox;
class QWidget;

// The stock program's own messages: a modal box with the text and an OK button only, no icon. The
// box carries the program's caption, as every box of the program does; they go through
// spreadsheet::Messages, as every box does.
namespace MessageBox {
void show(const QString &text, QWidget *parent = nullptr);
// The box that show() runs, not yet shown.
std::unique_ptr<QMessageBox> build(const QString &text, QWidget *parent = nullptr);
// The message that show() hands on.
spreadsheet::Message message(const QString &text);
QString caption();
// Whether a box is one of these, rather than a question or a notice of the spreadsheet window.
bool isOwn(const spreadsheet::Message &message);
} // namespace MessageBox
