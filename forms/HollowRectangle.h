#pragma once

#include <QWidget>

// A one-pixel outline in the window-text colour along the edges of the widget; it takes no
// input and lets everything behind it show.
class HollowRectangle : public QWidget
{
    Q_OBJECT
public:
    explicit HollowRectangle(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};
