#include "spreadsheet/xlsx/ZipWriter.h"

#include "spreadsheet/xlsx/ChunkPipeline.h"
#include "spreadsheet/xlsx/ParallelDeflate.h"

#include <cstring>
#include <limits>
#include <zip.h>

namespace spreadsheet::xlsx {

namespace {

// 1980-01-01 00:00, the first time a zip entry can carry.
constexpr zip_uint16_t kDosTime = 0;
constexpr zip_uint16_t kDosDate = (0 << 9) | (1 << 5) | 1;
// Entries that may reach this size are given zip64 headers from the start.
constexpr qint64 kZip64Size = qint64(3) << 30;

Status failed(const QString &what)
{
    return Status(ErrorCode::SaveFailed, what);
}

} // namespace

struct ZipWriter::Stream
{
    QString name;
    ProducerFactory factory;
    const Tick *tick = nullptr;
    bool threaded = false; // produced, and deflated, on threads of their own
    int level = 6;
    qint64 sizeHint = 0;
    Producer producer;
    std::unique_ptr<ChunkPipeline> pipeline; // when threaded
    std::unique_ptr<ParallelDeflate> deflater;
    QByteArray deflated;           // the current piece when threaded
    bool ended = false;            // the deflate stream's last block handed out
    QByteArray own;                // the current piece when not threaded
    QByteArray *current = nullptr; // the piece being handed out
    qsizetype position = 0;
    bool done = false;
    bool exhausted = false; // the producer said it has no more
    Status failure;         // why the entry could not be completed
    zip_error_t error;

    Stream() { zip_error_init(&error); }
    ~Stream()
    {
        stop();
        zip_error_fini(&error);
    }

    void start()
    {
        stop();
        producer = factory();
        done = false;
        exhausted = false;
        position = 0;
        current = nullptr;
        if (threaded) {
            pipeline = ChunkPipeline::producing(
                [this](QByteArray &piece, Status &) { return producer(piece); },
                ErrorCode::SaveFailed, name);
            deflater = std::make_unique<ParallelDeflate>(level);
            ended = false;
        }
    }

    void stop() { pipeline.reset(); }

    void fail(Status why, int zipError)
    {
        failure = std::move(why);
        zip_error_set(&error, zipError, 0);
        done = true;
    }

    // Moves to a piece with bytes left; false at the end of the entry.
    bool advance()
    {
        if (threaded)
            return advanceDeflated();
        while (!current || position >= current->size()) {
            if (done)
                return false;
            position = 0;
            if (exhausted) {
                done = true;
                return false;
            }
            own.resize(0);
            try {
                exhausted = !producer(own);
            } catch (...) {
                fail(ChunkPipeline::caught(ErrorCode::SaveFailed, name), ZIP_ER_MEMORY);
                return false;
            }
            current = &own;
        }
        return true;
    }

    // The same for an entry deflated here: the producer's pieces go to the deflater as fast
    // as it takes them, and their deflated bytes come out in order.
    bool advanceDeflated()
    {
        while (!current || position >= current->size()) {
            if (done)
                return false;
            position = 0;
            current = nullptr;
            try {
                while (!exhausted && !deflater->full()) {
                    QByteArray *piece = pipeline->pop();
                    if (!piece) {
                        exhausted = true;
                        if (Status s = pipeline->status(); !s) {
                            fail(std::move(s), ZIP_ER_INTERNAL);
                            return false;
                        }
                        break;
                    }
                    // the producer's buffer goes to the deflater as it is; the producer
                    // gets an empty one back
                    QByteArray bytes;
                    bytes.swap(*piece);
                    pipeline->release(piece);
                    deflater->push(std::move(bytes));
                }
                if (!deflater->empty()) {
                    deflated = deflater->take();
                } else if (!ended) {
                    deflated = ParallelDeflate::end();
                    ended = true;
                } else {
                    done = true;
                    return false;
                }
            } catch (...) {
                fail(ChunkPipeline::caught(ErrorCode::SaveFailed, name), ZIP_ER_MEMORY);
                return false;
            }
            current = &deflated;
        }
        return true;
    }
};

ZipWriter::ZipWriter()
{
    zip_error_t error;
    zip_error_init(&error);
    m_target = zip_source_buffer_create(nullptr, 0, 0, &error);
    if (m_target) {
        zip_source_keep(m_target);
        m_zip = zip_open_from_source(m_target, ZIP_TRUNCATE, &error);
    }
    if (!m_zip)
        m_status = failed(QString::fromUtf8(zip_error_strerror(&error)));
    zip_error_fini(&error);
}

ZipWriter::~ZipWriter()
{
    if (m_zip)
        zip_discard(m_zip);
    m_streams.clear();
    if (m_target)
        zip_source_free(m_target);
}

Status ZipWriter::added(const QString &name, zip_source *source, int level)
{
    if (!source)
        return m_status =
                   failed(name + QLatin1String(": ") + QString::fromUtf8(zip_strerror(m_zip)));
    const zip_int64_t index =
        zip_file_add(m_zip, name.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8);
    if (index < 0) {
        zip_source_free(source);
        return m_status =
                   failed(name + QLatin1String(": ") + QString::fromUtf8(zip_strerror(m_zip)));
    }
    if (zip_set_file_compression(m_zip, zip_uint64_t(index), ZIP_CM_DEFLATE, zip_uint32_t(level)) !=
            0 ||
        zip_file_set_dostime(m_zip, zip_uint64_t(index), kDosTime, kDosDate, 0) != 0)
        return m_status =
                   failed(name + QLatin1String(": ") + QString::fromUtf8(zip_strerror(m_zip)));
    return {};
}

Status ZipWriter::add(const QString &name, const QByteArray &bytes, int level)
{
    if (!m_status)
        return m_status;
    m_kept.push_back(bytes); // libzip reads it only when the archive is closed
    const QByteArray &kept = m_kept.back();
    return added(name, zip_source_buffer(m_zip, kept.constData(), zip_uint64_t(kept.size()), 0),
                 level);
}

Status ZipWriter::add(const QString &name, ProducerFactory factory, qint64 sizeHint, bool threaded,
                      int level)
{
    if (!m_status)
        return m_status;
    auto stream = std::make_unique<Stream>();
    stream->name = name;
    stream->factory = std::move(factory);
    stream->threaded = threaded;
    stream->level = level;
    stream->sizeHint = sizeHint < kZip64Size ? sizeHint : 0;
    stream->tick = &m_tick;
    zip_source *source = zip_source_function(
        m_zip, reinterpret_cast<zip_source_callback>(&ZipWriter::callback), stream.get());
    m_streams.push_back(std::move(stream));
    return added(name, source, level);
}

qint64 ZipWriter::callback(void *self, void *data, quint64 length, int command)
{
    auto *s = static_cast<Stream *>(self);
    switch (zip_source_cmd_t(command)) {
    case ZIP_SOURCE_OPEN:
        s->start();
        return 0;
    case ZIP_SOURCE_READ: {
        quint64 written = 0;
        auto *out = static_cast<char *>(data);
        while (written < length && s->advance()) {
            const qsizetype n = qsizetype(
                std::min<quint64>(length - written, quint64(s->current->size() - s->position)));
            std::memcpy(out + written, s->current->constData() + s->position, size_t(n));
            s->position += n;
            written += quint64(n);
        }
        if (zip_error_code_zip(&s->error) != ZIP_ER_OK)
            return -1;
        if (*s->tick)
            (*s->tick)();
        return qint64(written);
    }
    case ZIP_SOURCE_CLOSE:
        s->stop();
        return 0;
    case ZIP_SOURCE_STAT: {
        // A size hint below 4 GB keeps libzip from giving the entry zip64 headers, which some
        // spreadsheet programs refuse; the real sizes are written once the entry is complete.
        auto *st = static_cast<zip_stat_t *>(data);
        zip_stat_init(st);
        if (s->sizeHint > 0) {
            st->size = quint64(s->sizeHint);
            st->valid |= ZIP_STAT_SIZE;
        }
        if (s->threaded) {
            // deflated already: libzip copies the bytes, and takes the entry's CRC and size
            // from here once it has read them all
            st->comp_method = ZIP_CM_DEFLATE;
            st->valid |= ZIP_STAT_COMP_METHOD;
            if (s->done && s->deflater) {
                st->crc = s->deflater->crc();
                st->size = quint64(s->deflater->size());
                st->valid |= ZIP_STAT_CRC | ZIP_STAT_SIZE;
            }
        }
        return sizeof(zip_stat_t);
    }
    case ZIP_SOURCE_ERROR:
        return zip_error_to_data(&s->error, data, length);
    case ZIP_SOURCE_FREE:
        return 0;
    case ZIP_SOURCE_SUPPORTS:
        return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE,
                                              ZIP_SOURCE_STAT, ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE,
                                              -1);
    default:
        zip_error_set(&s->error, ZIP_ER_OPNOTSUPP, 0);
        return -1;
    }
}

void ZipWriter::setTick(Tick tick)
{
    m_tick = std::move(tick);
}

Result<QByteArray> ZipWriter::finish()
{
    if (!m_status)
        return m_status.error();
    const int closed = zip_close(m_zip);
    if (closed != 0) {
        for (const auto &stream : m_streams) {
            if (!stream->failure) // says more than libzip's code for it
                return stream->failure.error();
        }
        const QString why = QString::fromUtf8(zip_strerror(m_zip));
        return Error{ErrorCode::SaveFailed, why};
    }
    m_zip = nullptr;
    m_streams.clear();

    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_source_stat(m_target, &st) != 0 || !(st.valid & ZIP_STAT_SIZE) ||
        st.size > quint64(std::numeric_limits<qsizetype>::max() / 2))
        return Error{ErrorCode::SaveFailed, QStringLiteral("package size")};
    QByteArray out(qsizetype(st.size), Qt::Uninitialized);
    if (zip_source_open(m_target) != 0)
        return Error{ErrorCode::SaveFailed, QStringLiteral("package read")};
    const zip_int64_t n = zip_source_read(m_target, out.data(), st.size);
    zip_source_close(m_target);
    if (n != zip_int64_t(st.size))
        return Error{ErrorCode::SaveFailed, QStringLiteral("package read")};
    return out;
}

} // namespace spreadsheet::xlsx
