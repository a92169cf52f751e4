#include "workbook/Settings.h"

#include <QSettings>

namespace {
// The password that stock workbooks have always been opened with.
constexpr char kDefaultPassword[] = "58402638514";
} // namespace

QString Settings::settingsFile(const QString &folder)
{
    return folder + QStringLiteral("/makhzan.ini");
}

QString Settings::password(const QString &folder)
{
    const QByteArray fromEnv = qgetenv("MAKHZAN_PASSWORD");
    if (!fromEnv.isEmpty())
        return QString::fromUtf8(fromEnv);
    const QSettings file(settingsFile(folder), QSettings::IniFormat);
    const QString fromFile = file.value(QStringLiteral("workbook/password")).toString();
    if (!fromFile.isEmpty())
        return fromFile;
    return QString::fromLatin1(kDefaultPassword);
}

QString Settings::workbookPath(const QString &folder)
{
    return folder + QStringLiteral("/zovil.dat");
}

MovementDate::Order Settings::dateOrder(const QString &folder)
{
    const QSettings file(settingsFile(folder), QSettings::IniFormat);
    return MovementDate::orderFromSetting(
        file.value(QStringLiteral("reports/date-order")).toString());
}
