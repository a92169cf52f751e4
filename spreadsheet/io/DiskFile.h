#pragma once

#include "spreadsheet/base/Error.h"

#include <QByteArray>
#include <QString>

class QFileDevice;

// The few things a file that must survive a crash or a power cut needs from the system, in one
// place: the workbook's atomic save and the recovery journal both build on them.
namespace spreadsheet::io {

enum class Flush
{
    Everything, // data and metadata: a new file about to be renamed into place
    Data        // data and the size: records appended to a file that already exists
};

// Flushes what was written to the file through to the disk.
bool flushToDisk(QFileDevice &file, Flush what = Flush::Everything);

// Renames from over to in one step, replacing what was there.
bool replaceFile(const QString &from, const QString &to);

// Makes a rename in the folder durable. Some file systems cannot, which is no failure: by then
// the renamed file is in place.
void flushFolder(const QString &folder);

// The system's reason for the last failed call, for a message's detail.
QString lastSystemError();

// The whole of a file. Errors: FileMissing (detail: the path), FileUnreadable (a folder, no
// permission, a read error; detail: the path and the reason).
Result<QByteArray> readWholeFile(const QString &path);

// SHA-256 of a file's bytes; empty when there is no file to read.
QByteArray hashFile(const QString &path);
QByteArray hashBytes(const QByteArray &bytes);

} // namespace spreadsheet::io
