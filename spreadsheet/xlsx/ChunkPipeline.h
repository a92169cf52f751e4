#pragma once

#include "spreadsheet/base/Error.h"
#include "spreadsheet/base/SideJobs.h"
#include "spreadsheet/xlsx/ChunkQueue.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <memory>

namespace spreadsheet::xlsx {

// Work on a thread beside the caller, with byte chunks going one way between the two through a
// ChunkQueue: either the worker produces chunks that the caller consumes (inflating a zip
// entry ahead of the parser, generating a worksheet ahead of the compressor), or the caller
// produces chunks that the worker consumes (cells stored while parsing goes on).
//
// The worker is one SideJobs job that lives as long as the work, the chunks going over while
// it runs; without a thread for it the work fails at once, as no chunk could ever go over.
// The pipeline owns its thread. Whatever the worker throws ends the work with a failed Status
// (the pipeline's failure code, its `what` and the reason: "out of memory" for std::bad_alloc)
// that the caller finds where it looks for the outcome; the process goes on. The destructor
// stops the worker at its next chunk and joins it, wherever either side got to.
class ChunkPipeline
{
public:
    // The worker's part when it produces: fills `chunk` (empty, its capacity kept from earlier
    // rounds) and says whether more may follow. A chunk left empty is not handed over. A failed
    // `status` ends the work with it, after the chunks already handed over.
    using Produce = std::function<bool(QByteArray &chunk, Status &status)>;
    // The worker's part when it consumes: takes one chunk. A failed `status` ends the work.
    using Consume = std::function<void(QByteArray &chunk, Status &status)>;

    static constexpr int kBuffers = 4;

    // A worker that produces. The caller takes its chunks with pop() and release(); once pop()
    // returns nullptr, status() says how the work ended.
    static std::unique_ptr<ChunkPipeline> producing(Produce produce, ErrorCode failure,
                                                    QString what, int buffers = kBuffers);
    // A worker that consumes. The caller hands it chunks with acquire() and push(), and close()
    // says how the work ended.
    static std::unique_ptr<ChunkPipeline> consuming(Consume consume, ErrorCode failure,
                                                    QString what, int buffers = kBuffers);

    ~ChunkPipeline();
    ChunkPipeline(const ChunkPipeline &) = delete;
    ChunkPipeline &operator=(const ChunkPipeline &) = delete;

    // The caller's end of a producing worker: the next chunk, or nullptr at the end.
    QByteArray *pop() { return m_queue.pop(); }
    void release(QByteArray *used) { m_queue.release(used); }

    // The caller's end of a consuming worker: an empty buffer to fill (its capacity kept from
    // earlier rounds), or nullptr once the worker has stopped (status() says why).
    QByteArray *acquire() { return m_queue.acquire(); }
    void push(QByteArray *filled) { m_queue.push(filled); }
    // The caller is done: a consuming worker takes the chunks pushed so far and ends, a
    // producing one stops at its next chunk. Waits for the thread; how the work ended.
    Status close();

    // How the work ended: a failure as soon as there is one, ok otherwise.
    Status status() const { return m_queue.status(); }

    // Inside a catch block: the exception being handled as a failed Status, `what` and the
    // reason in its detail.
    static Status caught(ErrorCode failure, const QString &what) noexcept;

private:
    enum class Direction
    {
        Produce,
        Consume
    };
    ChunkPipeline(Direction direction, ErrorCode failure, QString what, int buffers);
    void start(std::function<void(Status &)> work);
    void end(Status status);

    const Direction m_direction;
    const ErrorCode m_failure;
    const QString m_what;
    ChunkQueue m_queue;
    SideJobs<void> m_worker; // one job at most
};

} // namespace spreadsheet::xlsx
