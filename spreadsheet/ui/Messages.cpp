#include "spreadsheet/ui/Messages.h"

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

// The message as shown: with the program's caption when it has none of its own.
Message captioned(Message message)
{
    if (message.caption.isEmpty())
        message.caption = Messages::caption();
    return message;
}

Messages::Answerer &answerer()
{
    static Messages::Answerer instance;
    return instance;
}

} // namespace

QString Messages::caption()
{
    return QStringLiteral("مخزن");
}

void Messages::setAnswerer(Answerer given)
{
    answerer() = std::move(given);
}

std::unique_ptr<QMessageBox> Messages::build(const Message &given, QWidget *parent)
{
    const Message message = captioned(given);
    auto box = std::make_unique<QMessageBox>(message.icon, message.caption, message.text,
                                             message.buttons, parent);
    box->setTextFormat(message.textFormat);
    box->setLayoutDirection(Qt::RightToLeft);
    for (QAbstractButton *b : box->buttons()) {
        const QString arabic = buttonText(box->standardButton(b));
        if (!arabic.isEmpty())
            b->setText(arabic);
    }
    if (message.defaultButton != QMessageBox::NoButton)
        box->setDefaultButton(message.defaultButton);
    // Escape answers as closing the box does.
    if (const QMessageBox::StandardButton escape = whenClosed(message.buttons);
        message.buttons.testFlag(escape))
        box->setEscapeButton(escape);
    return box;
}

QMessageBox::StandardButton Messages::ask(QWidget *parent, const Message &message)
{
    if (answerer())
        return answerer()(captioned(message));
    const std::unique_ptr<QMessageBox> box = build(message, parent);
    box->exec();
    const QMessageBox::StandardButton chosen = box->standardButton(box->clickedButton());
    return chosen == QMessageBox::NoButton ? whenClosed(message.buttons) : chosen;
}

QMessageBox::StandardButton Messages::ask(QWidget *parent, QMessageBox::Icon icon,
                                          const QString &text, QMessageBox::StandardButtons buttons,
                                          QMessageBox::StandardButton defaultButton)
{
    Message message;
    message.icon = icon;
    message.text = text;
    message.buttons = buttons;
    message.defaultButton = defaultButton;
    return ask(parent, message);
}

void Messages::tell(QWidget *parent, QMessageBox::Icon icon, const QString &text)
{
    ask(parent, icon, text, QMessageBox::Ok, QMessageBox::Ok);
}

} // namespace spreadsheet
