/*
 * Draws a one-pixel outline over its parent, letting mouse input pass through and taking no focus.
 */
#include "forms/HollowRectangle.h"

#include <QPainter>

HollowRectangle::HollowRectangle(QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
}

void HollowRectangle::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setPen(QPen(palette().color(QPalette::WindowText), 0));
    // The minus ones keep the right and bottom edges inside the widget.
    painter.drawRect(0, 0, width() - 1, height() - 1);
}
