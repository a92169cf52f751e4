/*
 * Thin wrappers over the system calls a crash-safe write needs (flushing a file, an atomic rename,
 * flushing a folder), plus reading a whole file and SHA-256 hashing. Each call picks its platform
 * branch at compile time. On Windows the Flush choice is ignored and flushFolder does nothing.
 */
#include "spreadsheet/io/DiskFile.h"

#include "spreadsheet/crypto/Digest.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>

#ifdef Q_OS_WIN
#include <QDir>
#include <io.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace spreadsheet::io {

bool flushToDisk(QFileDevice &file, Flush what)
{
#ifdef Q_OS_WIN
    Q_UNUSED(what);
    return _commit(file.handle()) == 0;
#else
    int result;
    // Retried while a signal interrupts the call; any other error answers false. fdatasync skips
    // metadata not needed to read the data back.
    do {
        result = what == Flush::Data ? ::fdatasync(file.handle()) : ::fsync(file.handle());
    } while (result != 0 && errno == EINTR);
    return result == 0;
#endif
}

bool replaceFile(const QString &from, const QString &to)
{
#ifdef Q_OS_WIN
    // MOVEFILE_REPLACE_EXISTING lets the move overwrite the target, and MOVEFILE_WRITE_THROUGH
    // returns only once the move is on disk.
    return MoveFileExW(reinterpret_cast<const wchar_t *>(QDir::toNativeSeparators(from).utf16()),
                       reinterpret_cast<const wchar_t *>(QDir::toNativeSeparators(to).utf16()),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
#else
    return ::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
#endif
}

void flushFolder(const QString &folder)
{
#ifndef Q_OS_WIN
    // O_DIRECTORY makes open fail on anything but a folder; failures of open and fsync are
    // ignored, as the header allows.
    const int fd =
        ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
#else
    Q_UNUSED(folder);
#endif
}

QString lastSystemError()
{
#ifdef Q_OS_WIN
    return qt_error_string(int(GetLastError()));
#else
    // Must run right after the failing call, before anything else sets errno.
    return qt_error_string(errno);
#endif
}

Result<QByteArray> readWholeFile(const QString &path)
{
    const QFileInfo info(path);
    // Checked first so that a missing file gives FileMissing rather than the open's error.
    if (!info.exists())
        return Error{ErrorCode::FileMissing, path};
    if (info.isDir())
        return Error{ErrorCode::FileUnreadable, path + QStringLiteral(": is a folder")};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return Error{ErrorCode::FileUnreadable, path + QStringLiteral(": ") + file.errorString()};
    QByteArray bytes = file.readAll();
    // readAll may stop short on a read error; checking error() tells that apart from an empty
    // file.
    if (file.error() != QFileDevice::NoError)
        return Error{ErrorCode::FileUnreadable, path + QStringLiteral(": ") + file.errorString()};
    return bytes;
}

QByteArray hashFile(const QString &path)
{
    QFile f(path);
    // A file that cannot be opened gives an empty array, not the hash of no bytes.
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return crypto::Digest(crypto::HashAlgorithm::Sha256).hash(f);
}

QByteArray hashBytes(const QByteArray &bytes)
{
    return crypto::Digest(crypto::HashAlgorithm::Sha256).hash({bytes});
}

} // namespace spreadsheet::io
