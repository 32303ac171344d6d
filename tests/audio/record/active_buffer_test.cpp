/*
 * Pushes PCM blocks into a queue whose own thread passes them on to a collecting writer, and
 * checks order, counts, limits, reset and wake-ups. The writer's gate makes the timing
 * predictable: a test closes it, pushes one block and waits until the writer has been entered, so
 * that whatever follows stays queued. Opening the gate and waiting for a count of zero then makes
 * the writer's list complete and ready to compare. The amount of free memory is a setting outside
 * the fixture, so each test sets it at the start and gives it back at the end.
 */
#include "audio/record/active_buffer.h"

#include <gtest/gtest.h>

#include "device/system/memory_status.h"
#include "tests/audio/audio_test_support.h"

namespace {

using audio::PCMData;
using audio_test::Collector;
using audio_test::pcm;
using audio_test::wait_until;

class ActiveBufferTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Far above the 1,000,000 bytes at which the queue stops taking data, so the real memory
        // of the test machine plays no part.
        device::set_available_physical_memory(100000000);
        audio::connect<PCMData>(&m_queue, &m_writer);
    }
    void TearDown() override {
        // The gate must open before the unlinking: a test that failed early may have left the
        // worker held inside the writer, and unlinking waits for a push in progress.
        m_writer.set_gate(true);
        audio::connect<PCMData>(&m_queue, nullptr);
        device::set_available_physical_memory(std::nullopt);
    }
    // A block of `bytes` sharing one large buffer, so that megabytes cost nothing.
    PCMData block_of(int bytes) { return PCMData(SharedBuffer(m_big, 0, bytes), 1, 16, 8000); }

    // One byte more than ten million, which is ample for the largest single block used, 9,999,000
    // bytes.
    SharedBuffer m_big{10000001};
    Collector m_writer;
    // Declared last and therefore destroyed first, while the writer its thread delivers to still
    // exists.
    audio::ActiveBuffer m_queue;
};

TEST_F(ActiveBufferTest, WritesEveryBlockInOrderOnItsOwnThread) {
    for (int i = 0; i < 50; ++i) {
        // Each block has its own length, 1 to 50 bytes, so the list of sizes alone shows a lost,
        // repeated or swapped block.
        m_queue.on_data(
            pcm(std::vector<uint8_t>(static_cast<size_t>(i + 1), static_cast<uint8_t>(i)), 1, 8, 8000));
    }
    ASSERT_TRUE(wait_until([&] { return m_queue.get_queued_blocks() == 0; }));
    std::vector<int> sizes(50);
    for (int i = 0; i < 50; ++i) {
        sizes[static_cast<size_t>(i)] = i + 1;
    }
    EXPECT_EQ(m_writer.blocks(), sizes);
    // Data leaves the queue by being pushed to the writer; pulling from it yields an empty block.
    EXPECT_TRUE(m_queue.get_data(1000).empty());
}

// The count covers the block the worker is still writing, so "0 blocks" means "all written".
TEST_F(ActiveBufferTest, CountsTheBlockBeingWritten) {
    m_writer.set_gate(false);
    m_queue.on_data(block_of(1000));
    // Waiting for the writer to be entered ensures the block has left the waiting list, so the
    // counts below can come only from the write in progress.
    ASSERT_TRUE(wait_until([&] { return m_writer.entered() == 1; }));
    EXPECT_EQ(m_queue.get_queued_blocks(), 1);
    EXPECT_EQ(m_queue.get_queued_bytes(), 1000);
    m_writer.set_gate(true);
    ASSERT_TRUE(wait_until([&] { return m_queue.get_queued_blocks() == 0; }));
    EXPECT_EQ(m_writer.blocks(), std::vector<int>{1000});
    EXPECT_EQ(m_queue.get_queued_bytes(), 0);
}

TEST_F(ActiveBufferTest, StopsTakingDataAboveTenMillionBytes) {
    m_writer.set_gate(false);
    m_queue.on_data(block_of(1000));  // being written, still counted
    ASSERT_TRUE(wait_until([&] { return m_writer.entered() == 1; }));
    m_queue.on_data(block_of(10000000 - 1000));  // exactly 10,000,000 pending
    m_queue.on_data(block_of(1));                // still taken: 10,000,001 pending
    EXPECT_TRUE(m_queue.is_accepting());
    EXPECT_EQ(m_queue.get_queued_bytes(), 10000001);
    // The limit is compared with what is pending before the new block is added. At exactly
    // 10,000,000 one more byte was taken; at 10,000,001 the next one is refused, and the count
    // stays at 3.
    m_queue.on_data(block_of(1));  // refused
    EXPECT_FALSE(m_queue.is_accepting());
    EXPECT_EQ(m_queue.get_queued_blocks(), 3);

    // What was taken is still written; the queue refuses until reset.
    m_writer.set_gate(true);
    ASSERT_TRUE(wait_until([&] { return m_queue.get_queued_blocks() == 0; }));
    EXPECT_EQ(m_writer.blocks(), (std::vector<int>{1000, 9999000, 1}));
    // The queue is empty by now, yet it still refuses: the refusal is remembered rather than
    // worked out again from the pending bytes.
    m_queue.on_data(block_of(1));
    EXPECT_FALSE(m_queue.is_accepting());
    m_queue.reset();
    EXPECT_TRUE(m_queue.is_accepting());
}

TEST_F(ActiveBufferTest, StopsTakingDataWhenFreeMemoryRunsShort) {
    struct Case {
        uint64_t free_bytes;
        bool taken;
    };
    // Exactly 1,000,000 free bytes are enough and one less is not.
    for (const Case& c : {Case{1000000, true}, Case{999999, false}}) {
        m_queue.reset();
        device::set_available_physical_memory(c.free_bytes);
        // The writer keeps its list across both cases, so the growth is compared and not the
        // total.
        const size_t before = m_writer.blocks().size();
        m_queue.on_data(block_of(10));
        EXPECT_EQ(m_queue.is_accepting(), c.taken) << c.free_bytes;
        ASSERT_TRUE(wait_until([&] { return m_queue.get_queued_blocks() == 0; }));
        EXPECT_EQ(m_writer.blocks().size(), before + (c.taken ? 1 : 0));
    }
}

TEST_F(ActiveBufferTest, ResetDropsWhatIsQueued) {
    m_writer.set_gate(false);
    m_queue.on_data(block_of(100));
    ASSERT_TRUE(wait_until([&] { return m_writer.entered() == 1; }));
    m_queue.on_data(block_of(200));
    m_queue.on_data(block_of(300));
    // The 100-byte block is already with the writer and cannot be taken back; the blocks of 200
    // and 300 bytes are dropped.
    m_queue.reset();
    EXPECT_EQ(m_queue.get_queued_blocks(), 1);  // only the one being written
    EXPECT_EQ(m_queue.get_queued_bytes(), 100);
    m_writer.set_gate(true);
    ASSERT_TRUE(wait_until([&] { return m_queue.get_queued_blocks() == 0; }));
    EXPECT_EQ(m_writer.blocks(), std::vector<int>{100});
}

// A block that arrives just as the worker finds the queue empty is written without waiting for more.
TEST_F(ActiveBufferTest, NeverMissesAWakeUp) {
    for (int i = 0; i < 3000; ++i) {
        m_queue.on_data(block_of(1 + i % 7));
        // Every third push is followed by a wait for the empty queue, so the next one meets a
        // worker that is going idle or already asleep. The pushes in between arrive back to back.
        // A lost wake-up would leave the count above zero and fail the wait.
        if (i % 3 == 0) {
            ASSERT_TRUE(wait_until([&] { return m_queue.get_queued_blocks() == 0; }, 5)) << "block " << i;
        }
    }
    ASSERT_TRUE(wait_until([&] { return m_queue.get_queued_blocks() == 0; }));
    EXPECT_EQ(m_writer.blocks().size(), 3000u);
}

}  // namespace
