#pragma once

#include "workbook/MovementDate.h"

#include <QString>

// Where the program finds its workbook and the password that opens it. The password comes from
// the environment variable MAKHZAN_PASSWORD, else from makhzan.ini beside the executable
// ([workbook] password=...), else the default. It is never logged or shown.
namespace Settings {
QString password(const QString &folder);
// The workbook path: the folder followed by "/zovil.dat", as it stands.
QString workbookPath(const QString &folder);
QString settingsFile(const QString &folder);
// Which way round day and month go in a slashed movement date: makhzan.ini beside the executable,
// [reports] date-order=month-first, else day first.
MovementDate::Order dateOrder(const QString &folder);
} // namespace Settings
