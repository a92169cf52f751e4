// Jobs on a pool of kept threads: results taken in the order the jobs were started whatever the
// threads' timing, no more threads than the pool was given (none: the caller runs every job),
// what a job throws thrown where it is taken and the jobs after it unharmed, and a pool dropped
// with jobs untaken waits for the running ones and runs no other.
#include "spreadsheet/base/JobPool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

using spreadsheet::JobPool;

namespace {

struct PoolCase
{
    const char *name;
    int jobs;
    int threads;  // the pool's size
    int inFlight; // at most this many started and not taken
    int throwing; // the job that throws, -1 for none
};

class JobPoolTest : public testing::TestWithParam<PoolCase>
{
};

struct Done
{
    int index;
    std::thread::id thread;
};

TEST_P(JobPoolTest, ResultsComeInTheOrderStarted)
{
    const PoolCase &c = GetParam();
    std::vector<int> taken;
    std::set<std::thread::id> threads;
    int thrown = -1;
    {
        JobPool<Done> pool(c.threads);
        const auto takeOne = [&] {
            const int index = int(taken.size()) + (thrown >= 0 ? 1 : 0);
            try {
                const Done done = pool.take();
                taken.push_back(done.index);
                threads.insert(done.thread);
            } catch (const std::runtime_error &e) {
                EXPECT_EQ(std::string(e.what()), "piece " + std::to_string(index));
                thrown = index;
            }
        };
        for (int i = 0; i < c.jobs; ++i) {
            if (pool.size() >= c.inFlight)
                takeOne();
            // later jobs end sooner: the order must not follow which thread ends first
            pool.start([i, n = c.jobs, throwing = c.throwing] {
                std::this_thread::sleep_for(std::chrono::milliseconds(n - i));
                if (i == throwing)
                    throw std::runtime_error("piece " + std::to_string(i));
                return Done{i, std::this_thread::get_id()};
            });
        }
        while (!pool.empty())
            takeOne();
        EXPECT_LE(pool.threads(), c.threads);
    }

    std::vector<int> expected;
    for (int i = 0; i < c.jobs; ++i) {
        if (i != c.throwing)
            expected.push_back(i);
    }
    EXPECT_EQ(taken, expected);
    EXPECT_EQ(thrown, c.throwing);
    threads.erase(std::this_thread::get_id()); // a job the caller took over
    EXPECT_LE(int(threads.size()), c.threads);
}

INSTANTIATE_TEST_SUITE_P(Table, JobPoolTest,
                         testing::Values(PoolCase{"empty", 0, 2, 3, -1},
                                         PoolCase{"one", 1, 2, 3, -1},
                                         PoolCase{"oneThreadInOrder", 8, 1, 4, -1},
                                         PoolCase{"twoThreadsInOrder", 12, 2, 3, -1},
                                         PoolCase{"moreThreadsThanJobs", 3, 8, 8, -1},
                                         PoolCase{"noThreadCallerRunsAll", 5, 0, 3, -1},
                                         PoolCase{"firstPieceFails", 5, 2, 3, 0},
                                         PoolCase{"middlePieceFails", 9, 2, 3, 4},
                                         PoolCase{"lastPieceFails", 4, 2, 2, 3},
                                         PoolCase{"failsWithoutThread", 4, 0, 2, 1}),
                         [](const testing::TestParamInfo<PoolCase> &tested) {
                             return std::string(tested.param.name);
                         });

// A pool dropped with jobs untaken waits for the one running and lets the queued ones go unrun.
TEST(JobPool, DroppedPoolWaitsForTheRunningJobOnly)
{
    std::atomic<int> ran = 0;
    std::promise<void> started, release;
    std::shared_future<void> go = release.get_future().share();
    std::thread releaser;
    {
        JobPool<int> pool(1);
        pool.start([&, go] {
            started.set_value();
            go.wait();
            return ++ran;
        });
        for (int i = 0; i < 3; ++i)
            pool.start([&] { return ++ran; });
        started.get_future().wait(); // the one thread is busy: the others stay queued
        // let the running job end only once the pool is being dropped
        releaser = std::thread([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            release.set_value();
        });
    }
    EXPECT_EQ(ran.load(), 1); // the running job ended before the pool was gone
    releaser.join();
    EXPECT_EQ(ran.load(), 1);
}

} // namespace
