#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

#include "audio/devices/player_pcm.h"
#include "audio/devices/recorder_pcm.h"
#include "audio/pipeline/connect.h"
#include "audio/pipeline/misuse.h"
#include "audio/pipeline/null_processor.h"
#include "device/sound/memory/memory_sound_backend.h"
#include "device/sound/sound_backend.h"
#include "foundation/fatal.h"
#include "tests/audio/audio_test_support.h"

namespace {

using audio::PCMData;
using audio_test::Collector;
using audio_test::pcm;
using audio_test::PcmSource;

TEST(PcmDataTest, FrameCount) {
    struct Case {
        int length, channels, bits, frames;
    };
    const Case cases[] = {
        {8, 2, 16, 2}, {5, 1, 8, 5}, {0, 2, 16, 0}, {7, 2, 16, 1}, {9, 1, 12, 4}, {4, 0, 16, 0}, {4, 2, 0, 0},
    };
    for (const Case& c : cases) {
        const PCMData block(SharedBuffer(c.length), c.channels, c.bits, 44100);
        EXPECT_EQ(block.frame_count(), c.frames) << c.length << " bytes, " << c.channels << " x " << c.bits;
    }
}

TEST(ConnectTest, LinksRelinksAndUnlinks) {
    PcmSource provider;
    Collector first, second;
    audio::connect<PCMData>(&provider, nullptr);  // unlinked: nothing changes
    EXPECT_FALSE(provider.is_linked());

    audio::connect<PCMData>(&provider, &first);
    EXPECT_TRUE(first.has_provider());
    provider.push(pcm({1, 2}, 1, 8, 8000));
    audio::connect<PCMData>(&provider, &second);
    EXPECT_FALSE(first.has_provider());
    EXPECT_TRUE(second.has_provider());
    provider.push(pcm({3}, 1, 8, 8000));
    EXPECT_EQ(first.bytes(), (std::vector<uint8_t>{1, 2}));
    EXPECT_EQ(second.bytes(), (std::vector<uint8_t>{3}));

    audio::connect<PCMData>(&provider, nullptr);
    EXPECT_FALSE(second.has_provider());
    provider.push(pcm({4}, 1, 8, 8000));  // dropped
    EXPECT_EQ(second.bytes().size(), 1u);
}

TEST(ProcessorTest, PassesTheSameBufferBothWaysAndCopesWithoutNeighbours) {
    audio::NullProcessor null;
    EXPECT_TRUE(null.get_data(100).empty());   // nothing linked in front
    null.on_data(pcm({1, 2, 3}, 1, 8, 8000));  // nothing behind: processed and dropped

    PcmSource source;
    source.add({1, 2, 3, 4}, 2, 8, 8000);
    audio::connect<PCMData>(&source, &null);
    const PCMData pulled = null.get_data(1);
    EXPECT_EQ(audio_test::bytes_of(pulled), (std::vector<uint8_t>{1, 2}));
    EXPECT_EQ(pulled.channels, 2);

    Collector sink;
    audio::connect<PCMData>(&null, &sink);
    const PCMData block = pcm({9, 8}, 1, 16, 22050);
    null.on_data(block);
    EXPECT_EQ(sink.last().buffer.data(), block.buffer.data());  // shared, not copied
    EXPECT_EQ(sink.last().sample_rate, 22050);
    audio::connect<PCMData>(&source, nullptr);
    audio::connect<PCMData>(&null, nullptr);
}

// Counts the blocks it is pushed, and notes any that arrives once its owner has unlinked it.
class CountingConsumer : public audio::Consumer<PCMData> {
  public:
    void on_data(const PCMData& block) override {
        if (unlinked.load()) {
            ++late;
        }
        ++blocks;
        intact = intact && block.buffer.length() == 64 && block.buffer.data()[63] == 1;
    }
    std::atomic<bool> unlinked{false};
    int64_t blocks = 0;  // under the stage lock, read after the pusher stopped or the consumer is unlinked
    int late = 0;
    bool intact = true;
};

// A consumer unlinked and destroyed while another thread keeps pushing into it: unlinking waits for a
// push in progress, so no push reaches the consumer once it is going (run under TSan/ASan). The link is
// handed to a spare consumer each time, so every block pushed lands in exactly one consumer.
TEST(ConnectTest, UnlinkThenDestroyWhilePushingIsSafe) {
    PcmSource provider;
    const PCMData block = pcm(std::vector<uint8_t>(64, 1), 1, 8, 8000);
    CountingConsumer spare;
    audio::connect<PCMData>(&provider, &spare);
    std::atomic<bool> stop{false};
    std::atomic<int64_t> pushed{0};
    std::thread pusher([&] {
        while (!stop) {
            provider.push(block);
            ++pushed;
        }
    });
    int64_t delivered = 0;
    int late = 0;
    bool intact = true;
    for (int round = 0; round < 200; ++round) {
        auto consumer = std::make_unique<CountingConsumer>();
        audio::connect<PCMData>(&provider, consumer.get());
        std::this_thread::yield();
        audio::connect<PCMData>(&provider, &spare);  // unlinks the consumer
        consumer->unlinked = true;
        std::this_thread::yield();  // pushes go on meanwhile; none may reach the consumer
        delivered += consumer->blocks;
        late += consumer->late;
        intact = intact && consumer->intact;
        consumer.reset();
    }
    stop = true;
    pusher.join();
    audio::connect<PCMData>(&provider, nullptr);
    EXPECT_EQ(late, 0);
    EXPECT_TRUE(intact && spare.intact);
    EXPECT_GT(delivered, 0);
    EXPECT_EQ(delivered + spare.blocks, pushed.load());
}

// The fatal-error reporter shows its box on standard error as "place: message" and ends the process.
class PipelineDeathTest : public ::testing::Test {
  protected:
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST_F(PipelineDeathTest, PushingIntoThePlayerIsFatal) {
    EXPECT_EXIT(
        {
            device::set_sound_backend(std::make_shared<device::MemorySoundBackend>());
            audio::PlayerPCM player;
            PcmSource source;
            audio::connect<PCMData>(&source, &player);
            source.push(pcm({1, 2}, 1, 8, 8000));
        },
        ::testing::ExitedWithCode(kFatalExitCode),
        "PlayerPCM::on_data: on_data unexpected - player is active object");
}

TEST_F(PipelineDeathTest, PullingFromTheRecorderIsFatal) {
    EXPECT_EXIT(
        {
            device::set_sound_backend(std::make_shared<device::MemorySoundBackend>());
            audio::RecorderPCM recorder(1, 8000, 16);
            audio::NullProcessor puller;
            audio::connect<PCMData>(&recorder, &puller);
            puller.get_data(100);
        },
        ::testing::ExitedWithCode(kFatalExitCode),
        "RecorderPCM::get_data: get_data unexpected - recorder is active object");
}

TEST_F(PipelineDeathTest, PushingIntoAPullOnlyFilterIsFatal) {
    EXPECT_EXIT(audio::fatal_pull_only_pushed(), ::testing::ExitedWithCode(kFatalExitCode),
                "LevelFilter::on_data: Not implemented");
}

}  // namespace
