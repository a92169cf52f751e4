/*
 * Paints a push button as the style's bevel plus its own centred, word-wrapped caption, on the
 * face colour put into the palette at construction.
 */
#include "forms/CommandButton.h"

#include <QStyleOptionButton>
#include <QStylePainter>

CommandButton::CommandButton(const QString &caption, const QColor &face, QWidget *parent)
    : QPushButton(caption, parent)
{
    QPalette pal = palette();
    pal.setColor(QPalette::Button, face);
    setPalette(pal);
    // Neither default nor auto-default, so Enter in the window never presses it.
    setAutoDefault(false);
    setDefault(false);
}

void CommandButton::paintEvent(QPaintEvent *)
{
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    // Only the bevel comes from the style; the style's own label drawing would not wrap the
    // caption.
    painter.drawControl(QStyle::CE_PushButtonBevel, option);

    QRect textRect = style()->subElementRect(QStyle::SE_PushButtonContents, &option, this);
    // A pressed or checked button shifts its caption by the style's offsets, as the style's own
    // label would.
    if (option.state & (QStyle::State_Sunken | QStyle::State_On))
        textRect.translate(style()->pixelMetric(QStyle::PM_ButtonShiftHorizontal, &option, this),
                           style()->pixelMetric(QStyle::PM_ButtonShiftVertical, &option, this));
    painter.setPen(
        palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
    painter.drawText(textRect, Qt::AlignCenter | Qt::TextWordWrap, text());

    if (option.state & QStyle::State_HasFocus) {
        QStyleOptionFocusRect focus;
        // Copies the state, palette and direction of the button option before the focus rectangle
        // replaces its rect.
        focus.QStyleOption::operator=(option);
        focus.rect = style()->subElementRect(QStyle::SE_PushButtonFocusRect, &option, this);
        painter.drawPrimitive(QStyle::PE_FrameFocusRect, focus);
    }
}
