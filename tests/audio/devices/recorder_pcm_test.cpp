#include "audio/devices/recorder_pcm.h"

#include <gtest/gtest.h>

#include "audio/record/active_buffer.h"
#include "audio/record/level_meter_record.h"
#include "audio/record/muter.h"
#include "audio/record/record_level_control.h"
#include "audio/record/time_meter.h"
#include "device/system/memory_status.h"
#include "foundation/event.h"
#include "tests/audio/audio_test_support.h"
#include "tests/audio/devices/devices_test_support.h"

namespace {

using audio::PCMData;
using audio_test::Collector;
using audio_test::pattern;
using audio_test::wait_until;
using device::Clock;

// 8000 Hz 16-bit mono: one 5000-frame buffer is 10000 bytes and lasts 625 ms.
constexpr int kRate = 8000;
constexpr int kBufferBytes = 10000;
constexpr int kBufferMs = 625;

// The document's recording road: recorder -> muter -> level control -> level meter -> time meter ->
// queue -> writer.
struct RecordingRoad {
    RecordingRoad() {
        audio::connect<PCMData>(&muter, &level_control);
        audio::connect<PCMData>(&level_control, &level_meter);
        audio::connect<PCMData>(&level_meter, &time_meter);
        audio::connect<PCMData>(&time_meter, &queue);
        audio::connect<PCMData>(&queue, &writer);
    }
    ~RecordingRoad() {
        writer.set_gate(true);
        audio::connect<PCMData>(&queue, nullptr);
        audio::connect<PCMData>(&time_meter, nullptr);
        audio::connect<PCMData>(&level_meter, nullptr);
        audio::connect<PCMData>(&level_control, nullptr);
        audio::connect<PCMData>(&muter, nullptr);
    }
    audio::Muter muter;
    audio::RecordLevelControl level_control;
    audio::LevelMeterRecord level_meter{2.0};
    audio::TimeMeter time_meter;
    audio::ActiveBuffer queue;
    Collector writer;
};

class RecorderTest : public audio_test::MemoryDeviceTest {
  protected:
    void SetUp() override {
        MemoryDeviceTest::SetUp();
        device::set_available_physical_memory(100000000);
    }
    void TearDown() override {
        device::set_available_physical_memory(std::nullopt);
        MemoryDeviceTest::TearDown();
    }
};

TEST_F(RecorderTest, FormatAndBitRate) {
    struct Case {
        int channels, rate, bits, bitrate;
    };
    for (const Case& c :
         {Case{2, 44100, 16, 8 * 44100 * 4}, Case{1, 8000, 8, 64000}, Case{2, 22050, 8, 352800}}) {
        audio::RecorderPCM recorder(c.channels, c.rate, c.bits);
        EXPECT_TRUE(recorder.is_ok());
        EXPECT_FALSE(recorder.is_stopped());
        EXPECT_EQ(recorder.get_channels(), c.channels);
        EXPECT_EQ(recorder.get_sample_rate(), c.rate);
        EXPECT_EQ(recorder.get_bits_per_sample(), c.bits);
        EXPECT_EQ(recorder.get_bitrate(), c.bitrate);
    }
}

// 20 buffers and a partial one flow down the whole road; the writer receives exactly what the device
// captured, the last partial buffer included, even when the chain is unlinked right after `stop`.
TEST_F(RecorderTest, EverythingCapturedReachesTheWriter) {
    const std::vector<uint8_t> source = pattern(20 * kBufferBytes + 2468);
    m_backend->supply_capture(source);
    RecordingRoad road;
    auto recorder = std::make_unique<audio::RecorderPCM>(1, kRate, 16);
    audio::connect<PCMData>(recorder.get(), &road.muter);
    ASSERT_TRUE(recorder->start());
    for (int i = 1; i <= 20; ++i) {
        Clock::advance(kBufferMs);
        ASSERT_TRUE(wait_until([&] { return road.writer.blocks().size() == static_cast<size_t>(i); })) << i;
    }
    Clock::advance(kBufferMs);  // only 1234 frames are left to capture
    EXPECT_TRUE(recorder->stop());
    EXPECT_TRUE(recorder->is_stopped());
    // `stop` returned after the partial block went down the chain: unlinking now loses nothing.
    audio::connect<PCMData>(recorder.get(), nullptr);
    ASSERT_TRUE(wait_until([&] { return road.queue.get_queued_blocks() == 0; }));
    EXPECT_EQ(road.writer.bytes(), source);
    EXPECT_EQ(m_backend->captured(), source);
    EXPECT_EQ(road.writer.blocks().back(), 2468);
    EXPECT_NEAR(road.time_meter.get_time(), (20 * 5000 + 1234) / 8000.0, 1e-9);
    EXPECT_TRUE(recorder->is_ok());
    EXPECT_TRUE(road.queue.is_accepting());
    recorder.reset();
}

// The recorder hands each full buffer's bytes down the chain as they are, without a copy: while a slow
// writer leaves them waiting in the queue, the device goes on filling buffers for more than twice its
// twenty, and every waiting block must still hold what was captured into it.
TEST_F(RecorderTest, BlocksWaitingInTheQueueKeepTheirBytesWhileCaptureGoesOn) {
    constexpr int kBlocks = 45;
    const std::vector<uint8_t> source = pattern(kBlocks * kBufferBytes);
    m_backend->supply_capture(source);
    RecordingRoad road;
    road.writer.set_gate(false);
    auto recorder = std::make_unique<audio::RecorderPCM>(1, kRate, 16);
    audio::connect<PCMData>(recorder.get(), &road.muter);
    ASSERT_TRUE(recorder->start());
    for (int i = 1; i <= kBlocks; ++i) {
        Clock::advance(kBufferMs);
        ASSERT_TRUE(wait_until([&] { return road.queue.get_queued_blocks() == i; })) << i;
    }
    EXPECT_TRUE(recorder->stop());
    road.writer.set_gate(true);
    ASSERT_TRUE(wait_until([&] { return road.queue.get_queued_blocks() == 0; }));
    EXPECT_EQ(road.writer.bytes(), source);
    EXPECT_TRUE(recorder->is_ok());
    audio::connect<PCMData>(recorder.get(), nullptr);
    recorder.reset();
}

// Destroying a capturing recorder (still linked) pushes what the returned buffers hold before it ends.
TEST_F(RecorderTest, DestroyingWhileCapturingPushesTheReturnedBuffers) {
    const std::vector<uint8_t> source = pattern(3 * kBufferBytes);
    m_backend->supply_capture(source);
    RecordingRoad road;
    {
        audio::RecorderPCM recorder(1, kRate, 16);
        audio::connect<PCMData>(&recorder, &road.muter);
        recorder.start();
        Clock::advance(kBufferMs + 100);
        ASSERT_TRUE(wait_until([&] { return road.writer.blocks().size() == 1; }));
    }
    ASSERT_TRUE(wait_until([&] { return road.queue.get_queued_blocks() == 0; }));
    const std::vector<uint8_t> expected(source.begin(), source.begin() + kBufferBytes + 1600);
    EXPECT_EQ(road.writer.bytes(), expected);
    // one full block, the partial one, then the 19 untouched buffers with no bytes
    ASSERT_EQ(road.writer.blocks().size(), 21u);
    EXPECT_EQ(road.writer.blocks()[1], 1600);
    EXPECT_EQ(road.writer.blocks()[20], 0);
}

TEST_F(RecorderTest, StopBeforeAnythingArrivesPushesAnEmptyBlockAndStopsOnce) {
    RecordingRoad road;
    audio::RecorderPCM recorder(2, 44100, 16);
    audio::connect<PCMData>(&recorder, &road.muter);
    ASSERT_TRUE(recorder.start());
    EXPECT_TRUE(recorder.stop());
    ASSERT_TRUE(wait_until([&] { return road.queue.get_queued_blocks() == 0; }));
    EXPECT_EQ(road.writer.blocks(), std::vector<int>{0});
    EXPECT_TRUE(recorder.stop());  // already stopped: nothing more
    EXPECT_EQ(road.writer.blocks().size(), 1u);
    audio::connect<PCMData>(&recorder, nullptr);
}

// A stage that holds the recorder thread at a gate, as a chain that cannot keep up would.
class HoldingStage : public audio::Processor<PCMData, PCMData> {
  public:
    void release() { m_open.set(); }

  protected:
    PCMData process(const PCMData& block) override {
        m_open.wait();
        return block;
    }

  private:
    liba::Event m_open;
};

TEST_F(RecorderTest, AnOverrunIsDetectedAndTheLastBlocksStillArrive) {
    m_backend->supply_capture(pattern(25 * kBufferBytes));
    HoldingStage hold;
    Collector writer;
    audio::connect<PCMData>(&hold, &writer);
    audio::RecorderPCM recorder(1, kRate, 16);
    audio::connect<PCMData>(&recorder, &hold);
    recorder.start();
    Clock::advance(kBufferMs);
    ASSERT_TRUE(wait_until([&] { return m_backend->captured().size() == kBufferBytes; }));
    for (int i = 0; i < 21; ++i) {
        Clock::advance(kBufferMs);  // the device fills the other 19 buffers, then has none left
    }
    EXPECT_EQ(m_backend->captured().size(), 20u * kBufferBytes);
    hold.release();
    ASSERT_TRUE(wait_until([&] { return writer.blocks().size() == 20; }));
    ASSERT_TRUE(wait_until([&] { return !recorder.is_ok(); }));
    Clock::advance(10 * kBufferMs);
    EXPECT_EQ(m_backend->captured().size(), 20u * kBufferBytes);  // nothing was queued again
    EXPECT_EQ(writer.bytes(), pattern(20 * kBufferBytes));
    audio::connect<PCMData>(&recorder, nullptr);
    audio::connect<PCMData>(&hold, nullptr);
}

TEST_F(RecorderTest, ADeviceThatDoesNotOpen) {
    m_backend->set_refuse_open(true);
    audio::RecorderPCM recorder(1, kRate, 16);
    EXPECT_FALSE(recorder.is_ok());
    EXPECT_FALSE(recorder.start());
}

TEST_F(RecorderTest, ARefusedBufferMakesTheRecordingUnhealthy) {
    m_backend->supply_capture(pattern(2 * kBufferBytes));
    Collector writer;
    audio::RecorderPCM recorder(1, kRate, 16);
    audio::connect<PCMData>(&recorder, &writer);
    recorder.start();
    m_backend->refuse_next_buffers(1);
    Clock::advance(kBufferMs);
    ASSERT_TRUE(wait_until([&] { return writer.blocks().size() == 1; }));
    ASSERT_TRUE(wait_until([&] { return !recorder.is_ok(); }));
    audio::connect<PCMData>(&recorder, nullptr);
}

}  // namespace
