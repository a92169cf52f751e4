#pragma once

#include "spreadsheet/Value.h"

#include <QList>
#include <QMetaType>
#include <QString>

// One cell of a test workbook: its address and what it holds, given as a user would type it.
struct CellEntry
{
    CellEntry() = default;
    CellEntry(const char *address, const QString &typed)
        : address(QString::fromLatin1(address)), value(spreadsheet::Value::fromTyped(typed))
    {
    }
    CellEntry(const char *address, spreadsheet::Value value)
        : address(QString::fromLatin1(address)), value(std::move(value))
    {
    }

    QString address;
    spreadsheet::Value value;
};

using SheetCells = QList<CellEntry>;
Q_DECLARE_METATYPE(SheetCells)
