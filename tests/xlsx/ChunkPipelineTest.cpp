// Work on a thread beside the caller, chunks going either way: whatever the worker throws comes
// back to the caller as a failed Status, never a crash, and a pipeline dropped halfway stops
// its thread and joins it.
#include "spreadsheet/xlsx/ChunkPipeline.h"

#include <future>
#include <gtest/gtest.h>
#include <memory>
#include <new>
#include <stdexcept>
#include <vector>

using namespace spreadsheet;
using xlsx::ChunkPipeline;

namespace {

// What a producing worker handed over, and how it ended.
struct Drained
{
    std::vector<QByteArray> chunks;
    Status status;
};

Drained drain(ChunkPipeline &pipeline)
{
    Drained d;
    while (QByteArray *chunk = pipeline.pop()) {
        d.chunks.push_back(*chunk);
        pipeline.release(chunk);
    }
    d.status = pipeline.status();
    return d;
}

// Hands a consuming worker numbered chunks until it takes no more, at most `count`: how many
// went over.
int feed(ChunkPipeline &pipeline, int count)
{
    int i = 0;
    for (; i < count; ++i) {
        QByteArray *chunk = pipeline.acquire();
        if (!chunk)
            break;
        chunk->append(QByteArray::number(i));
        pipeline.push(chunk);
    }
    return i;
}

TEST(ChunkPipeline, WorkerProducesChunksInOrder)
{
    int next = 0;
    auto pipeline = ChunkPipeline::producing(
        [&next](QByteArray &chunk, Status &) {
            chunk.append(QByteArray::number(next++));
            return next < 10;
        },
        ErrorCode::DamagedFile, QStringLiteral("part"));
    const Drained d = drain(*pipeline);
    EXPECT_TRUE(d.status.ok());
    ASSERT_EQ(d.chunks.size(), 10u);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(d.chunks[size_t(i)], QByteArray::number(i));
}

TEST(ChunkPipeline, ProducerThatThrowsEndsInAFailedStatusAfterItsChunks)
{
    int next = 0;
    auto pipeline = ChunkPipeline::producing(
        [&next](QByteArray &chunk, Status &) {
            if (next == 3)
                throw std::bad_alloc();
            chunk.append(QByteArray::number(next++));
            return true;
        },
        ErrorCode::DamagedFile, QStringLiteral("xl/worksheets/sheet1.xml"));
    const Drained d = drain(*pipeline);
    EXPECT_EQ(d.chunks.size(), 3u);
    ASSERT_FALSE(d.status.ok());
    EXPECT_EQ(int(d.status.error().code), int(ErrorCode::OutOfMemory));
    EXPECT_EQ(d.status.error().detail, QStringLiteral("xl/worksheets/sheet1.xml: out of memory"));
}

TEST(ChunkPipeline, ProducerExceptionsOfAnyKindAreReported)
{
    auto pipeline = ChunkPipeline::producing(
        [](QByteArray &, Status &) -> bool { throw std::runtime_error("disk on fire"); },
        ErrorCode::SaveFailed, QStringLiteral("entry"));
    const Drained d = drain(*pipeline);
    EXPECT_TRUE(d.chunks.empty());
    EXPECT_EQ(int(d.status.error().code), int(ErrorCode::SaveFailed));
    EXPECT_EQ(d.status.error().detail, QStringLiteral("entry: disk on fire"));

    pipeline = ChunkPipeline::producing([](QByteArray &, Status &) -> bool { throw 42; },
                                        ErrorCode::SaveFailed, QStringLiteral("entry"));
    EXPECT_EQ(drain(*pipeline).status.error().detail,
              QStringLiteral("entry: unexpected exception"));

    // A save that runs out of memory is still a failed save: the old file stays.
    pipeline =
        ChunkPipeline::producing([](QByteArray &, Status &) -> bool { throw std::bad_alloc(); },
                                 ErrorCode::SaveFailed, QStringLiteral("entry"));
    EXPECT_EQ(int(drain(*pipeline).status.error().code), int(ErrorCode::SaveFailed));
}

TEST(ChunkPipeline, ProducerFailureOfItsOwnComesAfterItsChunks)
{
    int next = 0;
    auto pipeline = ChunkPipeline::producing(
        [&next](QByteArray &chunk, Status &status) {
            chunk.append(QByteArray::number(next++));
            if (next == 2)
                status = Status(ErrorCode::DamagedFile, QStringLiteral("entry: CRC"));
            return true;
        },
        ErrorCode::DamagedFile, QStringLiteral("entry"));
    const Drained d = drain(*pipeline);
    EXPECT_EQ(d.chunks.size(), 2u);
    EXPECT_EQ(d.status.error().detail, QStringLiteral("entry: CRC"));
}

TEST(ChunkPipeline, WorkerConsumesChunksInOrder)
{
    std::vector<QByteArray> taken; // by the worker only, until close() returns
    auto pipeline =
        ChunkPipeline::consuming([&taken](QByteArray &chunk, Status &) { taken.push_back(chunk); },
                                 ErrorCode::DamagedFile, QStringLiteral("cells"));
    EXPECT_EQ(feed(*pipeline, 100), 100);
    EXPECT_TRUE(pipeline->close().ok());
    ASSERT_EQ(taken.size(), 100u);
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(taken[size_t(i)], QByteArray::number(i));
}

TEST(ChunkPipeline, ConsumerThatThrowsStopsTheCallerWithAFailedStatus)
{
    int taken = 0;
    auto pipeline = ChunkPipeline::consuming(
        [&taken](QByteArray &, Status &) {
            if (++taken == 3)
                throw std::bad_alloc();
        },
        ErrorCode::DamagedFile, QStringLiteral("sheet1.xml: storing cells"));
    // The caller finds no buffer once the worker has stopped, rather than waiting for ever.
    EXPECT_LT(feed(*pipeline, 1000), 1000);
    EXPECT_FALSE(pipeline->status().ok());
    const Status closed = pipeline->close(); // the caller's "no more" does not hide the failure
    ASSERT_FALSE(closed.ok());
    EXPECT_EQ(int(closed.error().code), int(ErrorCode::OutOfMemory));
    EXPECT_EQ(closed.error().detail, QStringLiteral("sheet1.xml: storing cells: out of memory"));
    EXPECT_EQ(taken, 3);
}

// The worker's function (and what it holds) is let go once its thread has ended.
TEST(ChunkPipeline, DroppedHalfwayJoinsItsWorker)
{
    { // a producer that never ends, blocked on buffers nobody gives back
        auto held = std::make_shared<int>(0);
        const std::weak_ptr<int> worker = held;
        auto pipeline = ChunkPipeline::producing(
            [held](QByteArray &chunk, Status &) {
                chunk.append('x');
                return true;
            },
            ErrorCode::DamagedFile, QStringLiteral("endless"));
        held.reset();
        QByteArray *first = pipeline->pop();
        ASSERT_NE(first, nullptr);
        pipeline->release(first);
        ASSERT_NE(pipeline->pop(), nullptr);
        pipeline.reset();
        EXPECT_TRUE(worker.expired());
    }
    { // a consumer waiting for chunks that never come
        auto held = std::make_shared<int>(0);
        const std::weak_ptr<int> worker = held;
        auto pipeline = ChunkPipeline::consuming([held](QByteArray &, Status &) {},
                                                 ErrorCode::DamagedFile, QStringLiteral("idle"));
        held.reset();
        pipeline.reset();
        EXPECT_TRUE(worker.expired());
    }
    { // a consumer busy with its first chunk, three more queued: dropped, it takes no more
        int taken = 0;
        std::promise<void> busy, fed;
        ChunkPipeline *self = nullptr;
        auto pipeline = ChunkPipeline::consuming(
            [&](QByteArray &, Status &) {
                if (++taken > 1)
                    return;
                busy.set_value();
                fed.get_future().wait();
                // Every buffer is taken (three queued, this one in hand): acquire() returns
                // only once the pipeline is being dropped.
                EXPECT_EQ(self->acquire(), nullptr);
            },
            ErrorCode::DamagedFile, QStringLiteral("busy"));
        self = pipeline.get();
        EXPECT_EQ(feed(*pipeline, 4), 4);
        fed.set_value();
        busy.get_future().wait();
        pipeline.reset();
        EXPECT_EQ(taken, 1);
    }
}

} // namespace
