#pragma once

#include "spreadsheet/base/Error.h"

#include <QByteArray>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <vector>

namespace spreadsheet::xlsx {

// Hands byte chunks from a producer thread to a consumer through a fixed set of buffers that go
// round and round: inflating and parsing (or generating and deflating) overlap, and no fresh
// memory is touched per chunk. ChunkPipeline puts one between a thread and its caller.
class ChunkQueue
{
public:
    explicit ChunkQueue(int buffers);

    // Producer: an empty buffer to fill (its capacity kept from earlier rounds), or nullptr once
    // the consumer gave up.
    QByteArray *acquire();
    void push(QByteArray *filled);
    // No more chunks; a failed status reaches the consumer after the chunks already pushed.
    void finish(Status status = {});

    // Consumer: the next filled buffer, or nullptr at the end (see status()).
    QByteArray *pop();
    void release(QByteArray *used);
    // The consumer stops early (a failed status says why); a waiting producer returns.
    void abort(Status status = {});

    // The first failure given to finish() or abort(), if any.
    Status status() const;

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<QByteArray> m_buffers;
    std::deque<QByteArray *> m_free;
    std::deque<QByteArray *> m_filled;
    bool m_finished = false;
    bool m_aborted = false;
    Status m_status;
};

} // namespace spreadsheet::xlsx
