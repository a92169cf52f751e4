#pragma once

#include <QComboBox>

// An editable drop-down list with the two notifications the main window's code box needs:
// changed() on every change of the edit text, typed or set by the program, and picked() when the
// user chooses an entry from the list, raised once after the edit text has taken the entry's text
// and without a changed() for that change. Qt itself reports a pick as an edit-text change
// followed by activated(); the pick paths (the popup list, the arrow keys, the wheel) are marked
// before Qt applies them so that the two can be told apart. The wheel picks only while the box
// has the focus.
class DropDownCombo : public QComboBox
{
    Q_OBJECT
public:
    explicit DropDownCombo(QWidget *parent = nullptr);

    // Appends entries at the end of the list. The edit text stays as it is and no notification
    // is raised.
    void appendEntries(const QStringList &entries);

signals:
    void changed();
    void picked();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    void editTextChanged();
    void entryActivated();
    void beginPick();

    bool m_picking = false;
    int m_quiet = 0;
};
