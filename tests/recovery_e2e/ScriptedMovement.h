#pragma once

#include <QList>
#include <QString>

// The movements that the crash and two-copy runs post, each found again by its date text: the
// same run and index always give the same movement, so the runner knows what a driver typed.
struct ScriptedMovement
{
    struct Item
    {
        QString code;
        QString name;
    };
    // The items of the test workbook.
    static const QList<Item> &items();
    static ScriptedMovement at(int run, int index);
    static QString mark(int run, int index);

    QString date; // the unique mark
    QString code;
    QString name;
    QString incoming; // one of the two is empty
    QString outgoing;
};
