#pragma once

#include <QProxyStyle>

class QMenu;

namespace spreadsheet {

// Draws the keys of a menu's entries ("Ctrl++") left to right in a right-to-left menu too: laid
// out in the menu's direction, the bidirectional algorithm would send the trailing plus to the
// other end ("++Ctrl").
class MenuShortcutStyle : public QProxyStyle
{
    Q_OBJECT
public:
    explicit MenuShortcutStyle(QObject *parent);

    // Draws the menu's entries; the style stays its parent's.
    void applyTo(QMenu *menu);

    // The entry's text with its keys, after the tab, isolated left to right.
    static QString isolatedKeys(const QString &text);

    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                     const QWidget *widget = nullptr) const override;
};

} // namespace spreadsheet
