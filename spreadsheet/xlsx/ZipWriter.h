#pragma once

#include "spreadsheet/base/Error.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

struct zip;
struct zip_source;

namespace spreadsheet::xlsx {

// Builds a zip package in memory (libzip). Every entry carries the same fixed time, so the same
// workbook always gives the same bytes.
class ZipWriter
{
public:
    // Appends the next piece of an entry to its argument; false once the entry is complete.
    using Producer = std::function<bool(QByteArray &)>;
    using ProducerFactory = std::function<Producer()>;
    // Called on the thread that runs finish() each time libzip takes more of a streamed entry,
    // so that the caller can see how far its producers have got. (libzip's own progress
    // callback gives every entry the same share and measures a streamed one against its size
    // hint, which says little about a workbook whose one big worksheet is most of the work.)
    using Tick = std::function<void()>;

    ZipWriter();
    ~ZipWriter();
    ZipWriter(const ZipWriter &) = delete;
    ZipWriter &operator=(const ZipWriter &) = delete;

    Status add(const QString &name, const QByteArray &bytes, int level = 6);
    // An entry produced piece by piece while the archive is written. sizeHint is a guess of
    // its size (an entry guessed near 4 GB or more gets zip64 headers). With `threaded` the
    // producer runs on a thread of its own, ahead of the compressor.
    Status add(const QString &name, ProducerFactory factory, qint64 sizeHint, bool threaded,
               int level);

    void setTick(Tick tick);

    Result<QByteArray> finish();

private:
    struct Stream;
    Status added(const QString &name, zip_source *source, int level);
    static qint64 callback(void *self, void *data, quint64 length, int command);

    zip_source *m_target = nullptr;
    zip *m_zip = nullptr;
    std::vector<QByteArray> m_kept;
    std::vector<std::unique_ptr<Stream>> m_streams;
    Tick m_tick;
    Status m_status;
};

} // namespace spreadsheet::xlsx
