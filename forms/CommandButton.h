#pragma once

#include <QColor>
#include <QPushButton>

// A command button with a flat face of one colour and a caption centred on it, wrapped onto more
// lines when it is wider than the button, as the captions of the main window need.
class CommandButton : public QPushButton
{
    Q_OBJECT
public:
    CommandButton(const QString &caption, const QColor &face, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};
