#include "forms/MessageBox.h"

#include <QMessageBox>

namespace {
std::function<void(const QString &)> s_recorder;
}

QString MessageBox::caption()
{
    return QStringLiteral("مخزن");
}

std::unique_ptr<QMessageBox> MessageBox::build(const QString &text, QWidget *parent)
{
    auto box = std::make_unique<QMessageBox>(QMessageBox::NoIcon, caption(), text, QMessageBox::Ok,
                                             parent);
    box->setTextFormat(Qt::PlainText);
    box->setDefaultButton(QMessageBox::Ok);
    box->setEscapeButton(QMessageBox::Ok);
    return box;
}

void MessageBox::show(const QString &text, QWidget *parent)
{
    if (s_recorder) {
        s_recorder(text);
        return;
    }
    build(text, parent)->exec();
}

void MessageBox::setRecorder(std::function<void(const QString &)> recorder)
{
    s_recorder = std::move(recorder);
}
