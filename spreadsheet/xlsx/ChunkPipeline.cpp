#include "spreadsheet/xlsx/ChunkPipeline.h"

#include <exception>
#include <new>

namespace spreadsheet::xlsx {

ChunkPipeline::ChunkPipeline(Direction direction, ErrorCode failure, QString what, int buffers)
    : m_direction(direction), m_failure(failure), m_what(std::move(what)), m_queue(buffers)
{
}

ChunkPipeline::~ChunkPipeline()
{
    m_queue.abort();
    m_worker.clear();
}

std::unique_ptr<ChunkPipeline> ChunkPipeline::producing(Produce produce, ErrorCode failure,
                                                        QString what, int buffers)
{
    std::unique_ptr<ChunkPipeline> p(
        new ChunkPipeline(Direction::Produce, failure, std::move(what), buffers));
    ChunkQueue &queue = p->m_queue;
    p->start([&queue, produce = std::move(produce)](Status &status) {
        for (bool more = true; more && status;) {
            QByteArray *chunk = queue.acquire();
            if (!chunk)
                return; // the caller stopped
            more = produce(*chunk, status);
            if (chunk->isEmpty())
                queue.release(chunk);
            else
                queue.push(chunk);
        }
    });
    return p;
}

std::unique_ptr<ChunkPipeline> ChunkPipeline::consuming(Consume consume, ErrorCode failure,
                                                        QString what, int buffers)
{
    std::unique_ptr<ChunkPipeline> p(
        new ChunkPipeline(Direction::Consume, failure, std::move(what), buffers));
    ChunkQueue &queue = p->m_queue;
    p->start([&queue, consume = std::move(consume)](Status &status) {
        while (status) {
            QByteArray *chunk = queue.pop();
            if (!chunk)
                return; // the caller is done, or stopped
            consume(*chunk, status);
            queue.release(chunk);
        }
    });
    return p;
}

void ChunkPipeline::start(std::function<void(Status &)> work)
{
    try {
        m_worker.start(
            [this, work = std::move(work)] {
                Status status;
                try {
                    work(status);
                } catch (...) {
                    status = caught(m_failure, m_what);
                }
                end(std::move(status));
            },
            SideJobs<void>::WithoutThread::Throw);
    } catch (...) {
        end(caught(m_failure, m_what)); // no thread: the caller finds the work failed
    }
}

// A producing worker's end reaches the caller after its last chunk; a consuming worker that
// ends takes no more, so the caller's acquire() must not wait for it.
void ChunkPipeline::end(Status status)
{
    if (m_direction == Direction::Produce)
        m_queue.finish(std::move(status));
    else
        m_queue.abort(std::move(status));
}

Status ChunkPipeline::close()
{
    if (m_direction == Direction::Consume)
        m_queue.finish();
    else
        m_queue.abort();
    m_worker.clear();
    return m_queue.status();
}

Status ChunkPipeline::caught(ErrorCode failure, const QString &what) noexcept
{
    const auto detail = [&what](const QString &reason) {
        return what.isEmpty() ? reason : what + QLatin1String(": ") + reason;
    };
    try {
        try {
            throw;
        } catch (const std::bad_alloc &) {
            // A failed save keeps its own code: its message says the old file is untouched.
            return Status(failure == ErrorCode::SaveFailed ? failure : ErrorCode::OutOfMemory,
                          detail(QStringLiteral("out of memory")));
        } catch (const std::exception &e) {
            return Status(failure, detail(QString::fromUtf8(e.what())));
        } catch (...) {
            return Status(failure, detail(QStringLiteral("unexpected exception")));
        }
    } catch (...) {
        return Status(failure, what); // not even the words of the reason could be had
    }
}

} // namespace spreadsheet::xlsx
