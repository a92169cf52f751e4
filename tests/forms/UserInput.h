#pragma once

#include <QString>

class DropDownCombo;
class QAbstractButton;
class QWidget;

// What a user does to the main window, as key and mouse events.
class UserInput
{
public:
    // One key press per character, with its text (Arabic included).
    static void type(QWidget *widget, const QString &text);
    // Selects everything in the box, then types the text over it.
    static void retype(QWidget *widget, const QString &text);
    // Opens the list and clicks the entry.
    static bool pick(DropDownCombo *combo, int entry);
    static void press(QAbstractButton *button);
};
