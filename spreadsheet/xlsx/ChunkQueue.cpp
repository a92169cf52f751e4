/*
 * A fixed pool of buffers cycles between two deques under one mutex: acquire takes from the free
 * list, push moves a buffer to the filled list, pop takes it out again, and release returns it to
 * the free list. Every change wakes all waiters on the single condition variable, because producer
 * and consumer wait for different conditions.
 */
#include "spreadsheet/xlsx/ChunkQueue.h"

namespace spreadsheet::xlsx {

// The vector is sized once here and never resized, so the pointers kept in m_free and m_filled
// stay valid for the queue's whole life.
ChunkQueue::ChunkQueue(int buffers) : m_buffers(size_t(buffers))
{
    for (QByteArray &b : m_buffers)
        m_free.push_back(&b);
}

QByteArray *ChunkQueue::acquire()
{
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [&] { return m_aborted || !m_free.empty(); });
    if (m_aborted)
        return nullptr;
    QByteArray *b = m_free.front();
    m_free.pop_front();
    b->resize(0);
    return b;
}

void ChunkQueue::push(QByteArray *filled)
{
    {
        std::lock_guard lock(m_mutex);
        m_filled.push_back(filled);
    }
    m_changed.notify_all();
}

void ChunkQueue::finish(Status status)
{
    {
        std::lock_guard lock(m_mutex);
        m_finished = true;
        // m_status is replaced only while it still holds success, so once a failure is stored, a
        // later success or a second failure does not overwrite it.
        if (m_status)
            m_status = std::move(status);
    }
    m_changed.notify_all();
}

QByteArray *ChunkQueue::pop()
{
    std::unique_lock lock(m_mutex);
    // After finish the consumer still drains every filled buffer and gets nullptr only when none
    // is left, while abort ends the wait at once.
    m_changed.wait(lock, [&] { return m_aborted || m_finished || !m_filled.empty(); });
    if (m_aborted || m_filled.empty())
        return nullptr;
    QByteArray *b = m_filled.front();
    m_filled.pop_front();
    return b;
}

void ChunkQueue::release(QByteArray *used)
{
    {
        std::lock_guard lock(m_mutex);
        m_free.push_back(used);
    }
    m_changed.notify_all();
}

void ChunkQueue::abort(Status status)
{
    {
        std::lock_guard lock(m_mutex);
        m_aborted = true;
        if (m_status)
            m_status = std::move(status);
    }
    m_changed.notify_all();
}

Status ChunkQueue::status() const
{
    std::lock_guard lock(m_mutex);
    return m_status;
}

} // namespace spreadsheet::xlsx
