// Jobs beside the caller: each on a thread of its own, results taken in the order the jobs were
// started whatever the threads' timing, what a job throws thrown where it is taken, and jobs
// dropped untaken waited for.
#include "spreadsheet/base/SideJobs.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

using spreadsheet::SideJobs;

namespace {

struct JobsCase
{
    const char *name;
    int jobs;
    int inFlight; // at most this many started and not taken
    int throwing; // the job that throws, -1 for none
};

class SideJobsTest : public testing::TestWithParam<JobsCase>
{
};

struct Done
{
    int index;
    std::thread::id thread;
};

TEST_P(SideJobsTest, ResultsComeInTheOrderStarted)
{
    const JobsCase &c = GetParam();
    SideJobs<Done> jobs;
    std::vector<int> taken;
    int thrown = -1;
    const auto takeOne = [&] {
        const int index = int(taken.size()) + (thrown >= 0 ? 1 : 0);
        try {
            const Done done = jobs.take();
            EXPECT_NE(done.thread, std::this_thread::get_id());
            taken.push_back(done.index);
        } catch (const std::runtime_error &e) {
            EXPECT_EQ(std::string(e.what()), "job " + std::to_string(index));
            thrown = index;
        }
    };
    for (int i = 0; i < c.jobs; ++i) {
        if (jobs.size() >= c.inFlight)
            takeOne();
        // later jobs end sooner: the order must not depend on which thread ends first
        jobs.start([i, n = c.jobs, throwing = c.throwing] {
            std::this_thread::sleep_for(std::chrono::milliseconds(n - i));
            if (i == throwing)
                throw std::runtime_error("job " + std::to_string(i));
            return Done{i, std::this_thread::get_id()};
        });
    }
    while (!jobs.empty())
        takeOne();

    std::vector<int> expected;
    for (int i = 0; i < c.jobs; ++i) {
        if (i != c.throwing)
            expected.push_back(i);
    }
    EXPECT_EQ(taken, expected);
    EXPECT_EQ(thrown, c.throwing);
}

INSTANTIATE_TEST_SUITE_P(
    Table, SideJobsTest,
    testing::Values(JobsCase{"none", 0, 3, -1}, JobsCase{"one", 1, 1, -1},
                    JobsCase{"oneAtATime", 6, 1, -1}, JobsCase{"threeInFlight", 12, 3, -1},
                    JobsCase{"allAtOnce", 8, 8, -1}, JobsCase{"firstThrows", 5, 3, 0},
                    JobsCase{"middleThrows", 9, 3, 4}, JobsCase{"lastThrows", 4, 2, 3}),
    [](const testing::TestParamInfo<JobsCase> &tested) { return std::string(tested.param.name); });

// Jobs dropped untaken are waited for, and what they hold is let go.
TEST(SideJobs, DroppedJobsAreWaitedFor)
{
    std::atomic<int> ended = 0;
    auto held = std::make_shared<int>(0);
    const std::weak_ptr<int> watched = held;
    std::promise<void> started, release;
    std::shared_future<void> go = release.get_future().share();
    {
        SideJobs<void> jobs;
        jobs.start([&, held, go] {
            started.set_value();
            go.wait();
            ++ended;
        });
        jobs.start([&, held, go] {
            go.wait();
            ++ended;
        });
        held.reset();
        started.get_future().wait();
        release.set_value();
    }
    EXPECT_EQ(ended.load(), 2);
    EXPECT_TRUE(watched.expired());
}

// A job without a result still hands over what it threw.
TEST(SideJobs, VoidJobThrowsWhereTaken)
{
    SideJobs<void> jobs;
    jobs.start([] { throw std::logic_error("broken"); });
    jobs.start([] {});
    EXPECT_THROW(jobs.take(), std::logic_error);
    EXPECT_NO_THROW(jobs.take());
    EXPECT_TRUE(jobs.empty());
}

} // namespace
