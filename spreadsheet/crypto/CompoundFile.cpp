/*
 * Reads named streams out of an in-memory compound file through libgsf, and builds one through
 * CompoundFileWriter. readStreams wraps the array in a memory input and opens it as a compound
 * file. It walks each path with childByPath and copies each stream out in chunked reads, after
 * checking the stream's claimed size against the file. write hands the streams to the writer in
 * order and releases each stream's data once it is written. initialiseLibrary runs before either
 * of them touches libgsf.
 */
#include "spreadsheet/crypto/CompoundFile.h"

#include "spreadsheet/crypto/CompoundFileWriter.h"

#include <gsf/gsf-infile-msole.h>
#include <gsf/gsf-infile.h>
#include <gsf/gsf-input-memory.h>
#include <gsf/gsf-utils.h>

#include <memory>
#include <mutex>

namespace spreadsheet::crypto {

namespace {

constexpr char Signature[] = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1";
// Bytes per gsf_input_read call; a 2.5 MiB stream takes three calls, of 1, 1 and 0.5 MiB.
constexpr qsizetype ReadChunk = 1 << 20;

// Lets unique_ptr drop a GObject reference; a null pointer is skipped.
struct GObjectDeleter
{
    void operator()(gpointer object) const
    {
        if (object)
            g_object_unref(object);
    }
};
template <typename T> using GsfPtr = std::unique_ptr<T, GObjectDeleter>;

// Frees the GError after taking its text; when libgsf gave no error, the text is "unknown error".
QString takeMessage(GError *error)
{
    if (!error)
        return QStringLiteral("unknown error");
    QString message = QString::fromUtf8(error->message);
    g_error_free(error);
    return message;
}

// libgsf hands out storages and streams alike as infiles; only a storage has children.
bool isStorage(GsfInput *entry)
{
    // A child count below zero marks an infile that is a stream rather than a storage.
    return GSF_IS_INFILE(entry) && gsf_infile_num_children(GSF_INFILE(entry)) >= 0;
}

// Walks storages down to the named stream; null when any part is missing.
GsfPtr<GsfInput> childByPath(GsfInfile *root, const QString &path)
{
    const QStringList names = path.split(QLatin1Char('/'));
    GsfPtr<GsfInput> current;
    GsfInfile *parent = root;
    for (qsizetype i = 0; i < names.size(); ++i) {
        GsfPtr<GsfInput> child(gsf_infile_child_by_name(parent, names[i].toUtf8().constData()));
        if (!child)
            return {};
        current = std::move(child);
        // Every name but the last must be a storage to descend into: "a/b/c" descends through a
        // and b and answers c.
        if (i + 1 < names.size()) {
            if (!isStorage(current.get()))
                return {};
            parent = GSF_INFILE(current.get());
        }
    }
    return current;
}

} // namespace

void CompoundFile::initialiseLibrary()
{
    static std::once_flag once;
    // call_once runs the setup a single time, even when several threads reach it at once.
    std::call_once(once, [] { gsf_init(); });
}

bool CompoundFile::hasSignature(const QByteArray &bytes)
{
    return bytes.startsWith(QByteArrayView(Signature, 8));
}

Result<QHash<QString, QByteArray>> CompoundFile::readStreams(const QByteArray &bytes,
                                                             const QStringList &paths)
{
    initialiseLibrary();
    // With FALSE, ownership stays with bytes: the memory input reads the array where it lies, so
    // bytes must outlive source and root.
    GsfPtr<GsfInput> source(gsf_input_memory_new(
        reinterpret_cast<const guint8 *>(bytes.constData()), bytes.size(), FALSE));
    if (!source)
        return Error{ErrorCode::DamagedFile, QStringLiteral("compound file: no memory input")};
    GError *error = nullptr;
    GsfPtr<GsfInfile> root(gsf_infile_msole_new(source.get(), &error));
    if (!root)
        return Error{ErrorCode::DamagedFile,
                     QStringLiteral("compound file: ") + takeMessage(error)};

    QHash<QString, QByteArray> found;
    for (const QString &path : paths) {
        GsfPtr<GsfInput> stream = childByPath(root.get(), path);
        // A path that names a storage is treated like a missing stream and left out of the answer.
        if (!stream || isStorage(stream.get()))
            continue;
        const gsf_off_t size = gsf_input_size(stream.get());
        // A directory entry may claim any size; no stream is larger than the file around it.
        if (size < 0 || size > bytes.size())
            return Error{
                ErrorCode::DamagedFile,
                QStringLiteral("compound file: stream %1 claims %2 bytes").arg(path).arg(size)};
        // Allocated only after the size check, so a bad directory entry cannot ask for more memory
        // than the file itself holds.
        QByteArray data(qsizetype(size), Qt::Uninitialized);
        for (qsizetype done = 0; done < data.size();) {
            const qsizetype chunk = qMin(ReadChunk, data.size() - done);
            if (!gsf_input_read(stream.get(), size_t(chunk),
                                reinterpret_cast<guint8 *>(data.data() + done)))
                return Error{ErrorCode::DamagedFile,
                             QStringLiteral("compound file: stream %1 breaks off at byte %2")
                                 .arg(path)
                                 .arg(done)};
            done += chunk;
        }
        found.insert(path, data);
    }
    return found;
}

Result<QByteArray> CompoundFile::write(QList<Stream> streams)
{
    // The total lets the writer reserve the whole file once.
    qsizetype payload = 0;
    for (const Stream &stream : streams)
        payload += stream.data.size();
    CompoundFileWriter writer(payload);
    for (Stream &stream : streams) {
        // After a failure the remaining streams are skipped, and finish() reports the first
        // failure as SaveFailed.
        if (!writer.addStream(stream.path, stream.data))
            break;
        // Clearing the entry drops this list's hold on the data as soon as the data is in the
        // file.
        stream.data = QByteArray();
    }
    return writer.finish();
}

} // namespace spreadsheet::crypto
