/*
 * Builds an OLE2 compound file through libgsf into m_file, by way of a ByteArrayOutput. Calls go
 * beginStream, any number of write, then endStream, or addStream for all three. storageFor makes
 * storages on demand and caches them by path prefix. They stay open until finish() closes them,
 * innermost first, then closes the root, which completes the file. fail() keeps the first reason,
 * and every later call checks it and refuses.
 */
#include "spreadsheet/crypto/CompoundFileWriter.h"

#include "spreadsheet/crypto/ByteArrayOutput.h"
#include "spreadsheet/crypto/CompoundFile.h"

#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-outfile.h>
#include <gsf/gsf-output.h>

#include <QStringList>

#include <new>

namespace spreadsheet::crypto {

CompoundFileWriter::CompoundFileWriter(qsizetype expectedSize)
{
    CompoundFile::initialiseLibrary();
    // Room for the data, its sector tables (4 bytes per 512-byte sector) and the directory.
    try {
        // For 150 MB of streams this reserves 150 MB + 1.5 MB + 64 KiB; the sector tables alone
        // take about 0.8% of the data.
        m_file.reserve(expectedSize + expectedSize / 100 + 64 * 1024);
    } catch (const std::bad_alloc &) {
        // The writes grow the array as they go, or fail then.
    }
    m_sink = ByteArrayOutput::create(&m_file);
    m_root = m_sink ? gsf_outfile_msole_new(m_sink) : nullptr;
    // A writer that cannot start is failed from the outset, so every call answers false and
    // finish() gives SaveFailed.
    if (!m_root)
        fail(QStringLiteral("cannot start"));
}

CompoundFileWriter::~CompoundFileWriter()
{
    if (m_stream)
        g_object_unref(m_stream);
    // Reached with open storages only when finish() was not called; children are released before
    // their parents.
    for (auto it = m_openStorages.rbegin(); it != m_openStorages.rend(); ++it)
        g_object_unref(*it);
    if (m_root)
        g_object_unref(m_root);
    if (m_sink)
        g_object_unref(m_sink);
}

bool CompoundFileWriter::fail(const QString &what)
{
    // Only the first reason is kept; later failures leave it as it is.
    if (m_failure.isEmpty())
        m_failure = what;
    return false;
}

GsfOutfile *CompoundFileWriter::storageFor(const QStringList &names)
{
    GsfOutfile *parent = m_root;
    QString path;
    // Every name but the last is a storage: for "a/b/c" this looks up "a/" and then "a/b/", and
    // makes each one not yet cached.
    for (qsizetype i = 0; i + 1 < names.size(); ++i) {
        path += names[i] + QLatin1Char('/');
        if (GsfOutfile *known = m_storages.value(path)) {
            parent = known;
            continue;
        }
        GsfOutput *storage = gsf_outfile_new_child(parent, names[i].toUtf8().constData(), TRUE);
        if (!storage)
            return nullptr;
        // Kept for finish(), which must close every storage before the root.
        m_openStorages.push_back(storage);
        parent = GSF_OUTFILE(storage);
        m_storages.insert(path, parent);
    }
    return parent;
}

bool CompoundFileWriter::addStream(const QString &path, QByteArrayView data)
{
    // Short-circuits, so a stream that could not begin is neither written nor ended.
    return beginStream(path) && write(data) && endStream();
}

bool CompoundFileWriter::beginStream(const QString &path)
{
    // Only one stream may be open at a time; a second beginStream before endStream fails the
    // writer.
    if (!m_failure.isEmpty() || m_stream)
        return fail(QStringLiteral("cannot add ") + path);
    const QStringList names = path.split(QLatin1Char('/'));
    GsfOutfile *parent = storageFor(names);
    m_stream =
        parent ? gsf_outfile_new_child(parent, names.last().toUtf8().constData(), FALSE) : nullptr;
    if (!m_stream)
        return fail(QStringLiteral("cannot add ") + path);
    m_streamPath = path;
    return true;
}

bool CompoundFileWriter::write(QByteArrayView bytes)
{
    if (!m_failure.isEmpty() || !m_stream)
        return false;
    if (!bytes.isEmpty() && !gsf_output_write(m_stream, size_t(bytes.size()),
                                              reinterpret_cast<const guint8 *>(bytes.data())))
        return fail(QStringLiteral("cannot write ") + m_streamPath);
    return true;
}

bool CompoundFileWriter::endStream()
{
    if (!m_stream)
        return false;
    const bool closed = gsf_output_close(m_stream);
    // The stream is released even when closing failed, so the writer never keeps a stream it
    // cannot use.
    g_object_unref(m_stream);
    m_stream = nullptr;
    if (!closed)
        return fail(QStringLiteral("cannot write ") + m_streamPath);
    // A stream that closed fine still answers false when an earlier step had failed.
    return m_failure.isEmpty();
}

Result<QByteArray> CompoundFileWriter::finish()
{
    // A stream left open is ended first, so its data is in the file before the storages close.
    if (m_stream)
        endStream();
    bool closed = true;
    for (auto it = m_openStorages.rbegin(); it != m_openStorages.rend(); ++it) {
        // The close comes before && so that every storage is closed even after one of them fails.
        closed = gsf_output_close(*it) && closed;
        g_object_unref(*it);
    }
    m_openStorages.clear();
    m_storages.clear();
    if (m_root) {
        // Closing the root completes the compound file in m_file; until then the array is not a
        // whole file.
        closed = gsf_output_close(GSF_OUTPUT(m_root)) && closed;
        g_object_unref(m_root);
        m_root = nullptr;
    }
    if (!closed)
        fail(QStringLiteral("cannot close"));
    if (!m_failure.isEmpty())
        return Error{ErrorCode::SaveFailed, QStringLiteral("compound file: ") + m_failure};
    // Moves the array out, leaving the writer's buffer empty.
    return std::move(m_file);
}

} // namespace spreadsheet::crypto
