#pragma once

#include <QString>
#include <functional>
#include <memory>

class QMessageBox;
class QWidget;

// Every message of the program: a modal box with the text and an OK button only. Messages are
// passed no title of their own; the box carries the program's name as its caption.
class MessageBox
{
public:
    static void show(const QString &text, QWidget *parent = nullptr);
    // The box that show() runs, not yet shown.
    static std::unique_ptr<QMessageBox> build(const QString &text, QWidget *parent = nullptr);
    // Widget tests: hand each text to the recorder instead of showing a box (an empty function
    // shows boxes again).
    static void setRecorder(std::function<void(const QString &)> recorder);
    static QString caption();
};
