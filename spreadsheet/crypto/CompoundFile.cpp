#include "spreadsheet/crypto/CompoundFile.h"

#include <gsf/gsf-infile-msole.h>
#include <gsf/gsf-infile.h>
#include <gsf/gsf-input-memory.h>
#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-outfile.h>
#include <gsf/gsf-output-memory.h>
#include <gsf/gsf-utils.h>

#include <memory>
#include <mutex>

namespace spreadsheet::crypto {

namespace {

constexpr char Signature[] = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1";
constexpr qsizetype ReadChunk = 1 << 20;

void initialiseGsf()
{
    static std::once_flag once;
    std::call_once(once, [] { gsf_init(); });
}

struct GObjectDeleter
{
    void operator()(gpointer object) const
    {
        if (object)
            g_object_unref(object);
    }
};
template <typename T> using GsfPtr = std::unique_ptr<T, GObjectDeleter>;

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
        if (i + 1 < names.size()) {
            if (!isStorage(current.get()))
                return {};
            parent = GSF_INFILE(current.get());
        }
    }
    return current;
}

} // namespace

bool CompoundFile::hasSignature(const QByteArray &bytes)
{
    return bytes.startsWith(QByteArrayView(Signature, 8));
}

Result<QHash<QString, QByteArray>> CompoundFile::readStreams(const QByteArray &bytes,
                                                             const QStringList &paths)
{
    initialiseGsf();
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
        if (!stream || isStorage(stream.get()))
            continue;
        const gsf_off_t size = gsf_input_size(stream.get());
        // A directory entry may claim any size; no stream is larger than the file around it.
        if (size < 0 || size > bytes.size())
            return Error{
                ErrorCode::DamagedFile,
                QStringLiteral("compound file: stream %1 claims %2 bytes").arg(path).arg(size)};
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
    initialiseGsf();
    GsfPtr<GsfOutput> sink(gsf_output_memory_new());
    GsfPtr<GsfOutfile> root(sink ? gsf_outfile_msole_new(sink.get()) : nullptr);
    if (!root)
        return Error{ErrorCode::SaveFailed, QStringLiteral("compound file: cannot start")};

    // Storages stay open until every stream is written, then close innermost first.
    QHash<QString, GsfOutfile *> storages;
    std::vector<GsfPtr<GsfOutput>> openStorages;
    auto storageFor = [&](const QStringList &names) -> GsfOutfile * {
        GsfOutfile *parent = root.get();
        QString path;
        for (qsizetype i = 0; i + 1 < names.size(); ++i) {
            path += names[i] + QLatin1Char('/');
            if (GsfOutfile *known = storages.value(path)) {
                parent = known;
                continue;
            }
            GsfOutput *storage = gsf_outfile_new_child(parent, names[i].toUtf8().constData(), TRUE);
            if (!storage)
                return nullptr;
            openStorages.emplace_back(storage);
            parent = GSF_OUTFILE(storage);
            storages.insert(path, parent);
        }
        return parent;
    };

    bool ok = true;
    QString failure;
    for (Stream &stream : streams) {
        const QStringList names = stream.path.split(QLatin1Char('/'));
        GsfOutfile *parent = storageFor(names);
        GsfPtr<GsfOutput> child(
            parent ? gsf_outfile_new_child(parent, names.last().toUtf8().constData(), FALSE)
                   : nullptr);
        if (!child) {
            ok = false;
            failure = QStringLiteral("cannot add ") + stream.path;
            break;
        }
        const bool written =
            stream.data.isEmpty() ||
            gsf_output_write(child.get(), size_t(stream.data.size()),
                             reinterpret_cast<const guint8 *>(stream.data.constData()));
        if (!gsf_output_close(child.get()) || !written) {
            ok = false;
            failure = QStringLiteral("cannot write ") + stream.path;
            break;
        }
        stream.data = QByteArray();
    }
    for (auto it = openStorages.rbegin(); it != openStorages.rend(); ++it)
        ok = gsf_output_close(it->get()) && ok;
    openStorages.clear();
    ok = gsf_output_close(GSF_OUTPUT(root.get())) && ok;
    if (!ok)
        return Error{ErrorCode::SaveFailed,
                     QStringLiteral("compound file: ") +
                         (failure.isEmpty() ? QStringLiteral("cannot close") : failure)};

    auto *memory = GSF_OUTPUT_MEMORY(sink.get());
    const gsf_off_t size = gsf_output_size(sink.get());
    return QByteArray(reinterpret_cast<const char *>(gsf_output_memory_get_bytes(memory)),
                      qsizetype(size));
}

} // namespace spreadsheet::crypto
