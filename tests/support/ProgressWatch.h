#pragma once

#include <QApplication>
#include <QEvent>
#include <QProgressDialog>
#include <QString>
#include <functional>

// Notes each progress dialog that comes up while it lives: its text, and what `state` said at
// that moment (how far the work under it had got).
class ProgressWatch : public QObject
{
public:
    explicit ProgressWatch(std::function<QString()> state = {}) : m_state(std::move(state))
    {
        qApp->installEventFilter(this);
    }
    ~ProgressWatch() override { qApp->removeEventFilter(this); }

    QStringList labels;
    QStringList states;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *dialog = qobject_cast<QProgressDialog *>(watched);
        if (dialog && event->type() == QEvent::Show) {
            labels.append(dialog->labelText());
            states.append(m_state ? m_state() : QString());
        }
        return false;
    }

private:
    std::function<QString()> m_state;
};
