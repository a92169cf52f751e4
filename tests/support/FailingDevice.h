#pragma once

#include <QIODevice>

// Passes bytes on to the file until a budget runs out, then fails as a full disk does.
class FailingDevice : public QIODevice
{
public:
    FailingDevice(QIODevice &target, qint64 budget) : m_target(target), m_budget(budget)
    {
        open(QIODevice::WriteOnly);
    }

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *data, qint64 length) override
    {
        if (m_budget <= 0) {
            setErrorString(QStringLiteral("No space left on device"));
            return -1;
        }
        const qint64 written = m_target.write(data, qMin(length, m_budget));
        m_budget -= written;
        return written;
    }

private:
    QIODevice &m_target;
    qint64 m_budget;
};
