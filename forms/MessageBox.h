#pragma once

#include "spreadsheet/ui/Messages.h"

#include <QString>
#include <memory>

class QMessageBox;
class QWidget;

// The stock program's own messages: a modal box with the text and an OK button only. Messages are
// passed no title of their own; the box carries the program's name as its caption. They go
// through spreadsheet::Messages, as every box of the program does.
namespace MessageBox {
void show(const QString &text, QWidget *parent = nullptr);
// The box that show() runs, not yet shown.
std::unique_ptr<QMessageBox> build(const QString &text, QWidget *parent = nullptr);
// The message that show() hands on.
spreadsheet::Message message(const QString &text);
QString caption();
} // namespace MessageBox
