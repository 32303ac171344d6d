/*
 * Tests recording against the memory backend, with capture bytes supplied by the test and time
 * moved by hand. A test opens a device, queues buffers, starts it and advances the clock; filled
 * buffers then come back as notices, which data() collects. Nothing moves between advances, so
 * byte counts are exact. A device must have its queued buffers back, by reset or by being lost,
 * before it will close.
 */
#include "device/sound/wave_in.h"

#include <gtest/gtest.h>

#include "tests/device/sound/sound_test_support.h"

namespace {

using device::Clock;
using device::NoticeKind;
using device::SoundResult;
using sound_test::Buffer;
using sound_test::pattern;

const device::WaveFormat kMono8 = device::WaveFormat::pcm(1, 8000, 8);  // 8 bytes per ms

class WaveInTest : public sound_test::MemorySoundTest {
  protected:
    // Takes the open notice off the channel, since data() expects to find nothing but returned
    // buffers there. The checks are EXPECTs because an ASSERT cannot be used in a function that
    // returns a value.
    device::WaveInId open() {
        device::WaveInId id = 0;
        EXPECT_EQ(device::wave_in_open(id, kMono8, m_channel), SoundResult::Ok);
        auto notice = m_channel.poll();
        EXPECT_TRUE(notice && notice->kind == NoticeKind::InputOpen);
        return id;
    }
    // A failed ASSERT here leaves only this helper; the test itself runs on, marked as failed.
    void add(device::WaveInId id, Buffer& buffer) {
        ASSERT_EQ(device::wave_in_prepare_header(id, buffer.header), SoundResult::Ok);
        ASSERT_EQ(device::wave_in_add_buffer(id, buffer.header), SoundResult::Ok);
    }
    // The buffers handed back so far, as (header, bytes recorded).
    std::vector<std::pair<device::WaveHeader*, uint32_t>> data() {
        std::vector<std::pair<device::WaveHeader*, uint32_t>> back;
        // Empties the channel, so each call reports only what came back since the last one.
        while (auto notice = m_channel.poll()) {
            EXPECT_EQ(notice->kind, NoticeKind::InputData);
            back.emplace_back(notice->header, notice->header->bytes_recorded);
        }
        return back;
    }
    using Back = std::vector<std::pair<device::WaveHeader*, uint32_t>>;
};

TEST_F(WaveInTest, FillsBuffersInOrderAndStopReturnsThePartialOne) {
    m_backend->supply_capture(pattern(8000));
    const device::WaveInId id = open();
    Buffer a(std::vector<uint8_t>(400)), b(std::vector<uint8_t>(400)), c(std::vector<uint8_t>(400));
    add(id, a);
    add(id, b);
    add(id, c);
    Clock::advance(100);  // not started: nothing is taken
    EXPECT_TRUE(data().empty());
    // All 8000 bytes are still waiting: the 100 ms before the start neither consumed nor dropped
    // any.
    EXPECT_EQ(m_backend->capture_waiting(), 8000u);

    ASSERT_EQ(device::wave_in_start(id), SoundResult::Ok);
    Clock::advance(110);  // 880 bytes: a and b full, 80 in c
    EXPECT_EQ(data(), (Back{{&a.header, 400}, {&b.header, 400}}));
    // A returned buffer has DONE set and is no longer marked as queued.
    EXPECT_EQ(a.header.flags & (device::kHeaderDone | device::kHeaderInQueue), device::kHeaderDone);

    // Stop hands back the buffer being filled with what it has so far, 880 - 2 * 400 = 80 bytes,
    // without waiting for it to fill.
    ASSERT_EQ(device::wave_in_stop(id), SoundResult::Ok);
    EXPECT_EQ(data(), (Back{{&c.header, 80}}));
    EXPECT_EQ(a.data, pattern(400, 0));
    EXPECT_EQ(b.data, pattern(400, 400));
    EXPECT_EQ(std::vector<uint8_t>(c.data.begin(), c.data.begin() + 80), pattern(80, 800));
    EXPECT_EQ(m_backend->captured(), pattern(880));

    // DONE stays through unprepare, until the header is added again.
    EXPECT_EQ(device::wave_in_unprepare_header(id, a.header), SoundResult::Ok);
    EXPECT_NE(a.header.flags & device::kHeaderDone, 0u);
    add(id, a);
    EXPECT_EQ(a.header.flags & device::kHeaderDone, 0u);
    // The buffer just added is still queued, so close refuses and the device stays open.
    EXPECT_EQ(device::wave_in_close(id), SoundResult::StillPlaying);
    EXPECT_EQ(device::wave_in_reset(id), SoundResult::Ok);
    // The device is stopped, so the buffer comes back with 0 bytes; the 400 from its first use are
    // not kept.
    EXPECT_EQ(data(), (Back{{&a.header, 0}}));
    EXPECT_EQ(device::wave_in_close(id), SoundResult::Ok);
    auto closed = m_channel.poll();
    ASSERT_TRUE(closed);
    EXPECT_EQ(closed->kind, NoticeKind::InputClose);
}

TEST_F(WaveInTest, StopRightAfterStartReturnsAnEmptyBuffer) {
    const device::WaveInId id = open();
    Buffer a(std::vector<uint8_t>(400)), b(std::vector<uint8_t>(400));
    add(id, a);
    add(id, b);
    device::wave_in_start(id);
    device::wave_in_stop(id);
    // Stop gives back just the buffer at the head of the queue, even with nothing in it. The
    // second one stays queued until reset.
    EXPECT_EQ(data(), (Back{{&a.header, 0}}));
    device::wave_in_reset(id);
    EXPECT_EQ(data(), (Back{{&b.header, 0}}));
    EXPECT_EQ(device::wave_in_close(id), SoundResult::Ok);
}

TEST_F(WaveInTest, WithoutQueuedBuffersCaptureIsDroppedAndCounted) {
    m_backend->supply_capture(pattern(8000));
    const device::WaveInId id = open();
    Buffer a(std::vector<uint8_t>(400));
    add(id, a);
    device::wave_in_start(id);
    Clock::advance(100);  // 800 bytes: 400 in a, 400 dropped
    EXPECT_EQ(data(), (Back{{&a.header, 400}}));
    // Sound that finds no buffer is lost, not held for the next one, and the device keeps count of
    // it.
    EXPECT_EQ(device::wave_in_dropped_bytes(id), 400u);
    device::wave_in_reset(id);
    EXPECT_EQ(device::wave_in_close(id), SoundResult::Ok);
}

TEST_F(WaveInTest, InjectedFaults) {
    m_backend->set_refuse_open(true);
    device::WaveInId id = 0;
    EXPECT_NE(device::wave_in_open(id, kMono8, m_channel), SoundResult::Ok);
    m_backend->set_refuse_open(false);

    id = open();
    Buffer a(std::vector<uint8_t>(400)), b(std::vector<uint8_t>(400));
    // The refusal applies to one add only. The same buffer is accepted right after, and preparing
    // its header a second time is allowed.
    m_backend->refuse_next_buffers(1);
    ASSERT_EQ(device::wave_in_prepare_header(id, a.header), SoundResult::Ok);
    EXPECT_EQ(device::wave_in_add_buffer(id, a.header), SoundResult::NoMemory);
    add(id, a);
    add(id, b);
    device::wave_in_start(id);
    // Losing the device returns both buffers empty, with no stop or reset called.
    m_backend->lose_devices();
    EXPECT_EQ(data(), (Back{{&a.header, 0}, {&b.header, 0}}));
    EXPECT_EQ(device::wave_in_add_buffer(id, a.header), SoundResult::NoDriver);
    EXPECT_EQ(device::wave_in_start(id), SoundResult::NoDriver);
    // The id remains valid after the loss and still has to be closed, which works without a reset
    // because no buffer is queued.
    EXPECT_EQ(device::wave_in_close(id), SoundResult::Ok);
}

}  // namespace
