#include "workbook/WorkbookLocation.h"

#include "workbook/Settings.h"
#include "workbook/StarterWorkbook.h"

#include <QDir>
#include <QFileInfo>

WorkbookLocation::WorkbookLocation(QString programFolder, QString dataFolder)
    : m_programFolder(std::move(programFolder)), m_dataFolder(std::move(dataFolder))
{
    const QFileInfo folder(m_programFolder);
    m_beside = QFileInfo::exists(Settings::workbookPath(m_programFolder)) ||
               (folder.isDir() && folder.isWritable() && !isInstalledIn(m_programFolder));
}

QString WorkbookLocation::path() const
{
    return Settings::workbookPath(m_beside ? m_programFolder : m_dataFolder);
}

spreadsheet::Result<bool> WorkbookLocation::prepare(const QString &password) const
{
    const QString file = path();
    // Beside the program a missing workbook stays missing, as it always has: no file appears
    // in a folder the user did not choose for it.
    if (m_beside || QFileInfo::exists(file))
        return false;
    if (!QDir().mkpath(m_dataFolder))
        return spreadsheet::Error{spreadsheet::ErrorCode::SaveFailed,
                                  m_dataFolder + QStringLiteral(": cannot make the folder")};
    auto book = StarterWorkbook::create();
    if (spreadsheet::Status saved = book->saveAs(file, password); !saved)
        return saved.error();
    return true;
}

bool WorkbookLocation::isInstalledIn(const QString &programFolder)
{
    const QDir folder(programFolder);
    // The desktop entry is installed under the AppStream id (MAKHZAN_APP_ID of the build).
    return folder.dirName() == u"bin" && QFileInfo::exists(folder.filePath(QStringLiteral(
                                             "../share/applications/app.makhzan.makhzan.desktop")));
}
