#include "forms/DropDownCombo.h"

#include <QAbstractItemView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTimer>

DropDownCombo::DropDownCombo(QWidget *parent) : QComboBox(parent)
{
    setEditable(true);
    // Typing never adds to the list and never completes a code from it: every keystroke is a
    // change of its own.
    setInsertPolicy(QComboBox::NoInsert);
    setCompleter(nullptr);
    // A wheel turn over the box must not take the focus (and with it the item) on its way by.
    setFocusPolicy(Qt::StrongFocus);
    connect(lineEdit(), &QLineEdit::textChanged, this, &DropDownCombo::editTextChanged);
    connect(this, &QComboBox::activated, this, &DropDownCombo::entryActivated);
    // view() makes the popup, which filters the list's events to apply a pick; a filter installed
    // later runs first, so the pick is marked before Qt applies it.
    view()->installEventFilter(this);
    view()->viewport()->installEventFilter(this);
}

void DropDownCombo::appendEntries(const QStringList &entries)
{
    const QString text = lineEdit()->text();
    ++m_quiet;
    // Qt makes the first entry of an empty list current and shows its text; the box keeps its own.
    addItems(entries);
    setCurrentIndex(-1);
    if (lineEdit()->text() != text)
        lineEdit()->setText(text);
    --m_quiet;
}

void DropDownCombo::beginPick()
{
    m_picking = true;
    // Qt may decline the pick (a release outside an entry); the mark must not outlive the event.
    QTimer::singleShot(0, this, [this] { m_picking = false; });
}

bool DropDownCombo::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonRelease && watched == view()->viewport()) {
        beginPick();
    } else if ((event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress) &&
               watched == view() && view()->isVisible()) {
        // The list applies Enter already on the shortcut check that precedes the key press.
        switch (static_cast<QKeyEvent *>(event)->key()) {
        case Qt::Key_Enter:
        case Qt::Key_Return:
        case Qt::Key_Select:
            beginPick();
            break;
        default:
            break;
        }
    }
    return QComboBox::eventFilter(watched, event);
}

void DropDownCombo::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        // Without a modifier these step through the list: a pick, applied at once.
        if (event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier) {
            m_picking = true;
            QComboBox::keyPressEvent(event);
            m_picking = false;
            return;
        }
        break;
    default:
        break;
    }
    QComboBox::keyPressEvent(event);
}

void DropDownCombo::wheelEvent(QWheelEvent *event)
{
    // Scrolling the window over the box changes nothing: the wheel picks only in the box the
    // user is working in.
    if (!hasFocus()) {
        event->ignore();
        return;
    }
    m_picking = true;
    QComboBox::wheelEvent(event);
    m_picking = false;
}

void DropDownCombo::editTextChanged()
{
    if (m_quiet > 0 || m_picking)
        return;
    emit changed();
}

void DropDownCombo::entryActivated()
{
    // Qt also activates an entry on its own when typed text that equals an entry loses the
    // focus; only a user's pick counts.
    if (!m_picking)
        return;
    m_picking = false;
    emit picked();
}
