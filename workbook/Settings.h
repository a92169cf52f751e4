#pragma once

#include "workbook/MovementDate.h"

#include <QString>

// Where the program finds its workbook and the password that opens it. The password comes from
// the environment variable MAKHZAN_PASSWORD, else from makhzan.ini in the user's configuration
// folder, else from makhzan.ini beside the executable ([workbook] password=...), else the
// default. It is never logged or shown.
namespace Settings {
// programFolder: the folder of the executable, whose makhzan.ini comes after the user's own.
QString password(const QString &programFolder);
// The workbook path: the folder followed by "/zovil.dat", as it stands.
QString workbookPath(const QString &folder);
QString settingsFile(const QString &folder);
// Which way round day and month go in a slashed movement date: [reports] date-order=month-first
// in makhzan.ini of the user's configuration folder or beside the executable; else day first.
MovementDate::Order dateOrder(const QString &folder);
// The one form in which reports show dates: [reports] date-form=iso, day-first or month-first,
// found as date-order is; else ISO (2026-03-04).
MovementDate::Form dateForm(const QString &folder);
// The user's own folders for the program: ~/.config/makhzan and ~/.local/share/makhzan, or
// where XDG_CONFIG_HOME and XDG_DATA_HOME say.
QString userConfigFolder();
QString userDataFolder();
} // namespace Settings
