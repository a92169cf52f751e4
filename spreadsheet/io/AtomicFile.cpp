#include "spreadsheet/io/AtomicFile.h"

#include "spreadsheet/io/DiskFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

namespace spreadsheet::io {

namespace {

constexpr qint64 WriteChunk = 1 << 20;

// A save's temporary file is hidden beside the file it replaces and named after it, with six
// letters QTemporaryFile picks in place of the X's. "saving-" keeps it apart from a user's own
// hidden copies (".zovil.dat.backup"), which the clean-up must never take for one.
const QLatin1StringView RandomPart("XXXXXX");

QString temporaryPrefix(const QFileInfo &target)
{
    return QStringLiteral(".") + target.fileName() + QStringLiteral(".saving-");
}

bool isTemporaryOf(const QString &name, const QString &prefix)
{
    if (name.size() != prefix.size() + RandomPart.size() || !name.startsWith(prefix))
        return false;
    for (qsizetype i = prefix.size(); i < name.size(); ++i) {
        const char16_t c = name[i].unicode();
        if (!((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z')))
            return false;
    }
    return true;
}

// The file a save replaces: a symbolic link is followed to its end, and a dangling one names
// the file to make.
QString saveTarget(const QString &path)
{
    const QFileInfo given(path);
    if (!given.isSymLink())
        return given.absoluteFilePath();
    return given.exists() ? given.canonicalFilePath() : given.symLinkTarget();
}

Error saveFailed(const QString &what)
{
    return Error{ErrorCode::SaveFailed, what};
}

// Removes the temporary file unless the save went through (closed first: Windows removes no
// open file).
class TemporaryGuard
{
public:
    explicit TemporaryGuard(QFile &file) : m_file(file), m_path(file.fileName()) {}
    ~TemporaryGuard()
    {
        if (!m_kept) {
            m_file.close();
            QFile::remove(m_path);
        }
    }
    void keep() { m_kept = true; }

private:
    QFile &m_file;
    QString m_path;
    bool m_kept = false;
};

SaveStepHook &saveStepHook()
{
    static SaveStepHook hook;
    return hook;
}

} // namespace

void setSaveStepHookForTests(SaveStepHook hook)
{
    saveStepHook() = std::move(hook);
}

void reachedSaveStep(SaveStep step, const QString &path)
{
    if (const SaveStepHook &hook = saveStepHook())
        hook(step, path);
}

Status checkReplaceable(const QString &path)
{
    const QFileInfo target(saveTarget(path));
    const QFileInfo folder(target.absolutePath());
    if ((target.exists() && !target.isWritable()) || (folder.isDir() && !folder.isWritable()))
        return Status(ErrorCode::ReadOnlyFile, target.absoluteFilePath());
    return {};
}

Status saveAtomically(const QString &path, const QByteArray &bytes, const SaveVerifier &verify)
{
    return saveAtomically(path, bytes, verify, SaveDeviceFactory());
}

Status saveAtomically(const QString &path, const QByteArray &bytes, const SaveVerifier &verify,
                      const SaveDeviceFactory &device, const StepProgress &progress)
{
    const QString target = saveTarget(path);
    const QFileInfo targetInfo(target);
    const QString folder = targetInfo.absolutePath();
    const QFileInfo folderInfo(folder);
    if (!folderInfo.isDir())
        return saveFailed(folder + QStringLiteral(": not a folder"));
    if (targetInfo.isDir())
        return saveFailed(target + QStringLiteral(": is a folder"));
    // The folder may allow the rename, but a file marked read-only is not to be replaced.
    if (targetInfo.exists() && !targetInfo.isWritable())
        return saveFailed(target + QStringLiteral(": the file is read-only"));

    QTemporaryFile file(folder + QLatin1Char('/') + temporaryPrefix(targetInfo) + RandomPart);
    file.setAutoRemove(false);
    if (!file.open())
        return saveFailed(folder + QStringLiteral(": cannot create a file: ") + file.errorString());
    const QString temporary = file.fileName();
    TemporaryGuard guard(file);
    // The new file takes the old one's permissions; a first save gets the usual ones.
    file.setPermissions(targetInfo.exists() ? targetInfo.permissions()
                                            : QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                  QFileDevice::ReadGroup | QFileDevice::ReadOther);

    {
        std::unique_ptr<QIODevice> wrapper = device ? device(file) : nullptr;
        QIODevice *out = wrapper ? wrapper.get() : static_cast<QIODevice *>(&file);
        if (!out->isWritable())
            return saveFailed(temporary + QStringLiteral(": not writable"));
        for (qint64 done = 0; done < bytes.size();) {
            const qint64 written =
                out->write(bytes.constData() + done, qMin(WriteChunk, qint64(bytes.size()) - done));
            if (written <= 0)
                return saveFailed(temporary + QStringLiteral(": ") + out->errorString());
            done += written;
            if (progress)
                progress(double(done) / double(bytes.size()));
        }
        if (wrapper)
            wrapper->close();
    }
    if (!file.flush())
        return saveFailed(temporary + QStringLiteral(": ") + file.errorString());
    reachedSaveStep(SaveStep::Written, target);
    if (!flushToDisk(file))
        return saveFailed(temporary + QStringLiteral(": ") + lastSystemError());
    file.close();
    reachedSaveStep(SaveStep::Flushed, target);

    auto readBack = readWholeFile(temporary);
    if (!readBack)
        return saveFailed(QStringLiteral("cannot read back: ") + readBack.error().detail);
    const QByteArray writtenBack = std::move(readBack).value();
    if (writtenBack != bytes)
        return saveFailed(temporary + QStringLiteral(": read back differs from what was written"));
    if (verify) {
        const Status checked = verify(writtenBack);
        if (!checked)
            return saveFailed(QStringLiteral("check of the new file failed: error %1 %2")
                                  .arg(checked.error().number())
                                  .arg(checked.error().detail));
    }

    if (!replaceFile(temporary, target))
        return saveFailed(target + QStringLiteral(": cannot replace: ") + lastSystemError());
    guard.keep();
    reachedSaveStep(SaveStep::Renamed, target);
    flushFolder(folder);
    return Status();
}

int removeLeftoverTemporaries(const QString &path)
{
    const QFileInfo target(saveTarget(path));
    const QString prefix = temporaryPrefix(target);
    const QDir folder(target.absolutePath());
    int removed = 0;
    const QFileInfoList found = folder.entryInfoList(QDir::Files | QDir::Hidden | QDir::NoSymLinks);
    for (const QFileInfo &entry : found) {
        if (isTemporaryOf(entry.fileName(), prefix) && QFile::remove(entry.absoluteFilePath()))
            ++removed;
    }
    return removed;
}

} // namespace spreadsheet::io
