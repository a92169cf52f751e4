#include "spreadsheet/ui/MenuShortcutStyle.h"

#include <QMenu>
#include <QStyleOptionMenuItem>

namespace spreadsheet {

MenuShortcutStyle::MenuShortcutStyle(QObject *parent)
{
    setParent(parent);
}

void MenuShortcutStyle::applyTo(QMenu *menu)
{
    menu->setStyle(this);
}

QString MenuShortcutStyle::isolatedKeys(const QString &text)
{
    const qsizetype tab = text.indexOf(u'\t');
    if (tab < 0 || tab + 1 == text.size())
        return text;
    // LEFT-TO-RIGHT ISOLATE ... POP DIRECTIONAL ISOLATE
    return text.left(tab + 1) + QChar(0x2066) + text.mid(tab + 1) + QChar(0x2069);
}

void MenuShortcutStyle::drawControl(ControlElement element, const QStyleOption *option,
                                    QPainter *painter, const QWidget *widget) const
{
    if (element == CE_MenuItem) {
        if (const auto *item = qstyleoption_cast<const QStyleOptionMenuItem *>(option)) {
            QStyleOptionMenuItem isolated(*item);
            isolated.text = isolatedKeys(item->text);
            QProxyStyle::drawControl(element, &isolated, painter, widget);
            return;
        }
    }
    QProxyStyle::drawControl(element, option, painter, widget);
}

} // namespace spreadsheet
