#include "spreadsheet/ui/Prompt.h"

#include <QAbstractButton>

namespace spreadsheet {

namespace {

QString buttonText(QMessageBox::StandardButton button)
{
    switch (button) {
    case QMessageBox::Save:
        return QStringLiteral("حفظ");
    case QMessageBox::Discard:
        return QStringLiteral("عدم الحفظ");
    case QMessageBox::Cancel:
        return QStringLiteral("إلغاء");
    case QMessageBox::Yes:
        return QStringLiteral("نعم");
    case QMessageBox::No:
        return QStringLiteral("لا");
    case QMessageBox::Ok:
        return QStringLiteral("موافق");
    default:
        return {};
    }
}

QMessageBox::StandardButton whenClosed(QMessageBox::StandardButtons buttons)
{
    if (buttons.testFlag(QMessageBox::Cancel))
        return QMessageBox::Cancel;
    if (buttons.testFlag(QMessageBox::No))
        return QMessageBox::No;
    return QMessageBox::Ok;
}

} // namespace

Prompt::Answerer &Prompt::answerer()
{
    static Answerer instance;
    return instance;
}

void Prompt::setAnswerer(Answerer answerer)
{
    Prompt::answerer() = std::move(answerer);
}

QMessageBox::StandardButton Prompt::ask(QWidget *parent, QMessageBox::Icon icon,
                                        const QString &text, QMessageBox::StandardButtons buttons,
                                        QMessageBox::StandardButton defaultButton)
{
    const PromptRequest request{icon, text, buttons, defaultButton};
    if (answerer())
        return answerer()(request);

    QMessageBox box(icon, QString(), text, buttons, parent);
    box.setLayoutDirection(Qt::RightToLeft);
    for (QAbstractButton *b : box.buttons()) {
        const QString arabic = buttonText(box.standardButton(b));
        if (!arabic.isEmpty())
            b->setText(arabic);
    }
    if (defaultButton != QMessageBox::NoButton)
        box.setDefaultButton(defaultButton);
    box.exec();
    const QMessageBox::StandardButton chosen = box.standardButton(box.clickedButton());
    return chosen == QMessageBox::NoButton ? whenClosed(buttons) : chosen;
}

void Prompt::tell(QWidget *parent, QMessageBox::Icon icon, const QString &text)
{
    ask(parent, icon, text, QMessageBox::Ok, QMessageBox::Ok);
}

} // namespace spreadsheet
