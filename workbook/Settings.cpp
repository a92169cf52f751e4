/*
 * Resolves file paths and settings from fixed file names under a given folder. The password is
 * looked up in the environment, then in the user's configuration folder, then in the program
 * folder, then falls back to a built-in default. Date order and date form read the [reports]
 * section in the same two folders, the user's first. An empty value anywhere counts as not set and
 * never hides a later source.
 */
#include "workbook/Settings.h"

#include <QSettings>
#include <QStandardPaths>

namespace {
// The password that stock workbooks have always been opened with.
constexpr char kDefaultPassword[] = "58402638514";

// The program and its companion tool share the folders, whatever each one's own name.
const QString FolderName = QStringLiteral("/makhzan");

// A missing file or key yields an empty string, which the caller treats as not set.
QString passwordIn(const QString &folder)
{
    const QSettings file(Settings::settingsFile(folder), QSettings::IniFormat);
    return file.value(QStringLiteral("workbook/password")).toString();
}
// A [reports] setting: the user's own makhzan.ini first, then the one beside the executable.
QString reportsSetting(const QString &programFolder, const QString &name)
{
    // The first non-empty value wins, so a blank entry in the user's file falls through to the
    // program folder's file.
    for (const QString &where : {Settings::userConfigFolder(), programFolder}) {
        const QSettings file(Settings::settingsFile(where), QSettings::IniFormat);
        const QString value = file.value(QStringLiteral("reports/") + name).toString();
        if (!value.isEmpty())
            return value;
    }
    return {};
}
} // namespace

QString Settings::settingsFile(const QString &folder)
{
    return folder + QStringLiteral("/makhzan.ini");
}

QString Settings::password(const QString &programFolder)
{
    // qgetenv returns an empty array both when the variable is unset and when it is set to
    // nothing, so neither case overrides the files.
    const QByteArray fromEnv = qgetenv("MAKHZAN_PASSWORD");
    if (!fromEnv.isEmpty())
        return QString::fromUtf8(fromEnv);
    for (const QString &folder : {userConfigFolder(), programFolder}) {
        if (const QString fromFile = passwordIn(folder); !fromFile.isEmpty())
            return fromFile;
    }
    return QString::fromLatin1(kDefaultPassword);
}

QString Settings::workbookPath(const QString &folder)
{
    return folder + QStringLiteral("/zovil.dat");
}

MovementDate::Order Settings::dateOrder(const QString &folder)
{
    return MovementDate::orderFromSetting(reportsSetting(folder, QStringLiteral("date-order")));
}

MovementDate::Form Settings::dateForm(const QString &folder)
{
    return MovementDate::formFromSetting(reportsSetting(folder, QStringLiteral("date-form")));
}

QString Settings::userConfigFolder()
{
    // The folder comes from the generic location plus a fixed name, so it does not depend on the
    // executable's name.
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + FolderName;
}

QString Settings::userDataFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + FolderName;
}
