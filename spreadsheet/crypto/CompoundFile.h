#pragma once

#include "spreadsheet/base/Error.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

namespace spreadsheet::crypto {

// The OLE2 compound file that wraps an encrypted package, read and written in memory through
// libgsf. Stream paths name storages and the stream with '/' ("\x06DataSpaces/Version").
namespace CompoundFile {
struct Stream
{
    QString path;
    QByteArray data;
};

bool hasSignature(const QByteArray &bytes);

// Sets libgsf up, once; every entry point that uses it calls this first.
void initialiseLibrary();

// The streams named in paths that the file holds; a missing one is simply absent from the
// answer. A file whose structure does not parse, or a stream that cannot be read to its
// end, gives DamagedFile.
Result<QHash<QString, QByteArray>> readStreams(const QByteArray &bytes, const QStringList &paths);

// A compound file holding the given streams, storages made as their paths ask, in order.
// Each stream's data is let go once written, so a big package is not held twice.
// Failure gives SaveFailed.
Result<QByteArray> write(QList<Stream> streams);
} // namespace CompoundFile

} // namespace spreadsheet::crypto
