#pragma once

#include <QMetaType>
#include <QString>

class QAbstractButton;
class QComboBox;
class QWidget;

// What a user does to a window, as key and mouse events.
class UserInput
{
public:
    // One key press per character, with its text (Arabic included).
    static void type(QWidget *widget, const QString &text);
    // Selects everything in the box, then types the text over it.
    static void retype(QWidget *widget, const QString &text);
    enum class PickBy
    {
        Mouse,
        Keys,
        ArrowOnClosedList
    };
    // Chooses an entry from the list: opens it and clicks the entry, or opens it and moves to
    // the entry with the arrow keys and presses Enter, or, on the closed list, steps to the next
    // entry with the down arrow.
    static bool pick(QComboBox *combo, int entry, PickBy by = PickBy::Mouse);
    static void press(QAbstractButton *button);
};

Q_DECLARE_METATYPE(UserInput::PickBy)
