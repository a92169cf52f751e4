#pragma once

#include "workbook/MovementDate.h"

#include <QDate>
#include <QString>
#include <QTextStream>

// `makhzan-tool report card|stock|journal FILE ...`: one report of a workbook written as CSV or
// PDF, computed as the report windows compute it. A card of a code that is no item's fails and
// writes nothing.
class ReportCommand
{
public:
    struct Options
    {
        QString kind; // card, stock or journal
        QString file;
        QString code;     // the item of a card
        QDate from, to;   // card and journal; invalid for open
        QDate asOf;       // stock; today when invalid
        QString csv, pdf; // where to write, one of them at least
        MovementDate::Order order = MovementDate::Order::DayFirst;
        MovementDate::Form form = MovementDate::Form::Iso; // of the dates the report shows
    };

    ReportCommand(QString password, QTextStream &out, QTextStream &err);
    int run(const Options &options);

    // A date given on the command line, in any form the reports read; false when it is not one.
    static bool readDate(const QString &text, MovementDate::Order order, QDate &into);

private:
    int fail(const QString &message);

    QString m_password;
    QTextStream &m_out;
    QTextStream &m_err;
};
