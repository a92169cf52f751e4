#pragma once

#include <condition_variable>
#include <deque>
#include <future>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace spreadsheet {

// The machine's cores, at least one: how many threads a pool has unless told.
inline int machineThreads()
{
    const unsigned n = std::thread::hardware_concurrency();
    return n == 0 ? 1 : int(n);
}

// Many small jobs of one kind beside the calling thread (docs/threads.md): a few threads, as
// many as the machine has cores unless told, are started as the jobs come and kept until the
// pool is dropped, instead of a thread a job. The caller takes the results in the order the
// jobs were started; a job no thread has picked up yet when its turn comes is run by the caller
// itself, so the caller helps rather than waits, and a pool that got no thread at all still
// gives every result. What a job throws is thrown again where its result is taken.
//
// Like SideJobs, a job works on data handed to it and never touches a workbook bound to the
// windows; the pool lives no longer than the call that made it. Dropping the pool lets the
// jobs not yet picked up go unrun and waits for those running.
template <typename T> class JobPool
{
public:
    explicit JobPool(int threads = machineThreads()) : m_threadLimit(threads < 0 ? 0 : threads)
    {
        m_threads.reserve(size_t(m_threadLimit));
    }
    ~JobPool()
    {
        {
            std::lock_guard lock(m_mutex);
            m_queue.clear();
            m_stopping = true;
        }
        m_wake.notify_all();
        for (std::thread &t : m_threads)
            t.join();
    }
    JobPool(const JobPool &) = delete;
    JobPool &operator=(const JobPool &) = delete;

    // Queues `work` (a callable giving T); a thread is started for it while the pool has fewer
    // than its limit and none of them is idle.
    template <typename Work> void start(Work work)
    {
        auto job = std::make_shared<std::packaged_task<T()>>(std::move(work));
        std::future<T> result = job->get_future();
        bool wantThread = false;
        {
            std::lock_guard lock(m_mutex);
            m_queue.push_back(job);
            wantThread = m_idle == 0 && int(m_threads.size()) < m_threadLimit;
        }
        m_started.push_back({std::move(job), std::move(result)});
        if (wantThread) {
            try {
                m_threads.emplace_back([this] { serve(); });
            } catch (const std::system_error &) {
                // the threads there are, or the caller when it takes the result, run the job
            }
        } else {
            m_wake.notify_one();
        }
    }

    int size() const { return int(m_started.size()); }
    bool empty() const { return m_started.empty(); }
    int threads() const { return int(m_threads.size()); }
    int threadLimit() const { return m_threadLimit; }

    // The result of the oldest job not yet taken: run here if no thread has picked it up,
    // waited for otherwise. Throws what the job threw.
    T take()
    {
        Started job = std::move(m_started.front());
        m_started.pop_front();
        bool here = false;
        {
            // every older job has been taken, so one still queued is at the queue's front
            std::lock_guard lock(m_mutex);
            if (!m_queue.empty() && m_queue.front() == job.task) {
                m_queue.pop_front();
                here = true;
            }
        }
        if (here)
            (*job.task)();
        return job.result.get();
    }

private:
    using Task = std::shared_ptr<std::packaged_task<T()>>;
    struct Started
    {
        Task task;
        std::future<T> result;
    };

    void serve()
    {
        std::unique_lock lock(m_mutex);
        for (;;) {
            ++m_idle;
            m_wake.wait(lock, [this] { return m_stopping || !m_queue.empty(); });
            --m_idle;
            if (m_stopping)
                return;
            Task task = std::move(m_queue.front());
            m_queue.pop_front();
            lock.unlock();
            (*task)(); // what it throws goes into its result
            task.reset();
            lock.lock();
        }
    }

    const int m_threadLimit;
    std::deque<Started> m_started; // the caller's, in the order started
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<Task> m_queue; // not yet picked up, oldest first
    int m_idle = 0;
    bool m_stopping = false;
    std::vector<std::thread> m_threads;
};

} // namespace spreadsheet
