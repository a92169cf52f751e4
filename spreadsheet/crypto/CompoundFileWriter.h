#pragma once

#include "spreadsheet/base/Error.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QString>

#include <vector>

typedef struct _GsfOutput GsfOutput;
typedef struct _GsfOutfile GsfOutfile;

namespace spreadsheet::crypto {

// Builds a compound file in memory, a stream at a time; a big stream can be written in pieces
// as it is produced, so it never has to sit whole in a buffer of its own. Storages are made
// as the paths ask ('/' between names) and closed by finish(). After the first failure every
// call is refused and finish() says what failed.
class CompoundFileWriter
{
public:
    // expectedSize: the sum of the streams' sizes, to reserve the file once.
    explicit CompoundFileWriter(qsizetype expectedSize = 0);
    ~CompoundFileWriter();
    CompoundFileWriter(const CompoundFileWriter &) = delete;
    CompoundFileWriter &operator=(const CompoundFileWriter &) = delete;

    bool addStream(const QString &path, QByteArrayView data);

    bool beginStream(const QString &path);
    bool write(QByteArrayView bytes);
    bool endStream();

    // The file, or SaveFailed.
    Result<QByteArray> finish();

private:
    GsfOutfile *storageFor(const QStringList &names);
    bool fail(const QString &what);

    QByteArray m_file;
    GsfOutput *m_sink = nullptr;
    GsfOutfile *m_root = nullptr;
    GsfOutput *m_stream = nullptr;
    QString m_streamPath;
    QHash<QString, GsfOutfile *> m_storages;
    std::vector<GsfOutput *> m_openStorages;
    QString m_failure;
};

} // namespace spreadsheet::crypto
