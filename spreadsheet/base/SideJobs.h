#pragma once

#include <deque>
#include <future>
#include <memory>
#include <system_error>
#include <thread>
#include <utility>

namespace spreadsheet {

// The one way the component runs work beside the calling thread (docs/threads.md): each job
// starts at once on a thread of its own, and the caller takes the results in the order the
// jobs were started, waiting for each. A thread a job, as many as the caller keeps started, so
// that the caller decides the degree of parallelism and the output never depends on a pool.
//
// A job works on data handed to it, or left untouched by the caller until the job is taken;
// it never touches a workbook bound to the windows. What a job throws is thrown again where its
// result is taken. Dropping the jobs waits for those running; one that never got a thread is
// let go unrun.
template <typename T> class SideJobs
{
public:
    // What start() does when no thread is to be had.
    enum class WithoutThread
    {
        RunWhenTaken, // the job runs on the caller's thread when taken: slower, the same result
        Throw,        // start() throws the std::system_error and lets the job go
    };

    SideJobs() = default;
    ~SideJobs() { clear(); }
    SideJobs(const SideJobs &) = delete;
    SideJobs &operator=(const SideJobs &) = delete;

    // Starts `work` (a callable giving T) beside the caller.
    template <typename Work>
    void start(Work work, WithoutThread without = WithoutThread::RunWhenTaken)
    {
        m_jobs.push_back({std::make_unique<std::packaged_task<T()>>(std::move(work)), {}, {}});
        Job &job = m_jobs.back();
        job.result = job.task->get_future();
        try {
            job.thread = std::thread([task = job.task.get()] { (*task)(); });
        } catch (const std::system_error &) {
            if (without == WithoutThread::RunWhenTaken)
                return;
            m_jobs.pop_back();
            throw;
        } catch (...) {
            m_jobs.pop_back();
            throw;
        }
    }

    int size() const { return int(m_jobs.size()); }
    bool empty() const { return m_jobs.empty(); }

    // The result of the oldest job not yet taken; waits for it, or runs it here when it got no
    // thread. Throws what the job threw.
    T take()
    {
        Job job = std::move(m_jobs.front());
        m_jobs.pop_front();
        if (job.thread.joinable())
            job.thread.join();
        else
            (*job.task)();
        return job.result.get();
    }

    // Waits for the jobs running and lets every job go, results untaken.
    void clear()
    {
        for (Job &job : m_jobs) {
            if (job.thread.joinable())
                job.thread.join();
        }
        m_jobs.clear();
    }

private:
    struct Job
    {
        std::unique_ptr<std::packaged_task<T()>> task; // where the thread finds it, moves or not
        std::future<T> result;
        std::thread thread;
    };
    std::deque<Job> m_jobs;
};

} // namespace spreadsheet
