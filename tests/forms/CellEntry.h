#pragma once

#include "spreadsheet/model/Value.h"

#include <QList>
#include <QMetaType>
#include <QString>

// One cell of a test workbook: its address and what it holds, given as a user would type it.
struct CellEntry
{
    CellEntry() = default;
    CellEntry(const char *at, const QString &typed)
        : address(QString::fromLatin1(at)), value(spreadsheet::Value::fromTyped(typed))
    {
    }
    CellEntry(const char *at, spreadsheet::Value held)
        : address(QString::fromLatin1(at)), value(std::move(held))
    {
    }

    QString address;
    spreadsheet::Value value;
};

using SheetCells = QList<CellEntry>;
Q_DECLARE_METATYPE(SheetCells)

namespace spreadsheet {

// How a failed comparison shows a cell value: its kind and content, every digit of a number,
// Arabic left readable.
inline char *toString(const Value &v)
{
    QString shown;
    switch (v.kind()) {
    case Value::Kind::Empty:
        shown = QStringLiteral("empty");
        break;
    case Value::Kind::Number:
        shown = QStringLiteral("number %1").arg(v.asNumber(), 0, 'g', 17);
        break;
    case Value::Kind::Text:
        shown = QStringLiteral("text \"%1\"").arg(v.asText());
        break;
    case Value::Kind::Boolean:
        shown = v.asBoolean() ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
        break;
    case Value::Kind::Error:
        shown = QStringLiteral("error %1").arg(v.asText());
        break;
    }
    return qstrdup(shown.toUtf8().constData());
}

} // namespace spreadsheet
