/*
 * Derives a fixed movement from a run number and an index, so the runner can rebuild what a driver
 * posted.
 */
#include "ScriptedMovement.h"

const QList<ScriptedMovement::Item> &ScriptedMovement::items()
{
    static const QList<Item> list = {{QStringLiteral("1001"), QStringLiteral("سكر")},
                                     {QStringLiteral("1002"), QStringLiteral("أرز بسمتي")},
                                     {QStringLiteral("A7"), QStringLiteral("شاي")}};
    return list;
}

QString ScriptedMovement::mark(int run, int index)
{
    return QStringLiteral("run-%1-move-%2").arg(run).arg(index);
}

ScriptedMovement ScriptedMovement::at(int run, int index)
{
    // The item is (run + index) % 3: run 1, index 1 gives item 2, code A7.
    const Item &item = items()[(run + index) % items().size()];
    ScriptedMovement m{mark(run, index), item.code, item.name, {}, {}};
    // Mostly goods in, every third one out, so balances go both ways.
    if (index % 3 == 0)
        m.outgoing = QString::number(1 + (run + index) % 4);
    else
        m.incoming = QString::number(1 + (run * 7 + index) % 9);
    return m;
}
