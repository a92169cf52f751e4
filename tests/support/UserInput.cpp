/*
 * Drives widgets with QTest key and mouse events, as a user would. type sends a press and release
 * per character, and retype builds on it after selecting everything. pick chooses a combo box
 * entry by mouse, by keys in the open list, or by one down arrow on the closed list, and reports
 * whether the choice went through. Only pick waits, for the popup to be exposed.
 */
#include "tests/support/UserInput.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QComboBox>
#include <QTest>

void UserInput::type(QWidget *widget, const QString &text)
{
    for (const QChar c : text) {
        // ASCII characters go through keyClick's char overload, which maps each one to its key.
        if (c.unicode() < 0x80) {
            QTest::keyClick(widget, char(c.unicode()));
        } else {
            // keyClicks cannot map a non-Latin character to a key; send it as text.
            QTest::sendKeyEvent(QTest::Press, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
            QTest::sendKeyEvent(QTest::Release, widget, Qt::Key_unknown, QString(c),
                                Qt::NoModifier);
        }
    }
}

void UserInput::retype(QWidget *widget, const QString &text)
{
    // With Ctrl+A the typed text replaces the selection. When the text is empty nothing would
    // replace it, so Delete clears it.
    QTest::keyClick(widget, Qt::Key_A, Qt::ControlModifier);
    if (text.isEmpty())
        QTest::keyClick(widget, Qt::Key_Delete);
    type(widget, text);
}

bool UserInput::pick(QComboBox *combo, int entry, PickBy by)
{
    if (by == PickBy::ArrowOnClosedList) {
        // One down arrow moves one entry, so only the entry right after the current one can be
        // reached. With current 2, entry 3 is pressed, but entry 5 returns false without a key
        // being sent.
        if (combo->currentIndex() + 1 != entry)
            return false;
        QTest::keyClick(combo, Qt::Key_Down);
        return combo->currentIndex() == entry;
    }
    combo->showPopup();
    QAbstractItemView *view = combo->view();
    // A popup that is never exposed counts as a failed pick.
    if (!QTest::qWaitForWindowExposed(view->window()))
        return false;
    const QModelIndex index = view->model()->index(entry, combo->modelColumn());
    if (by == PickBy::Keys) {
        // Steps up or down toward the entry. The bound of count + 1 steps ends the loop if the
        // entry never becomes current, and Return then chooses whatever is current.
        for (int step = 0; view->currentIndex() != index && step <= combo->count(); ++step)
            QTest::keyClick(view, view->currentIndex().row() < entry ? Qt::Key_Down : Qt::Key_Up);
        QTest::keyClick(view, Qt::Key_Return);
    } else {
        // Scrolls first, so that the centre of the entry's rectangle lies within the viewport when
        // it is clicked.
        view->scrollTo(index);
        const QPoint at = view->visualRect(index).center();
        QTest::mouseMove(view->viewport(), at);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    }
    // Success is judged by the popup having closed, not by the combo box's current index.
    return !view->window()->isVisible();
}

void UserInput::press(QAbstractButton *button)
{
    QTest::mouseClick(button, Qt::LeftButton);
}
