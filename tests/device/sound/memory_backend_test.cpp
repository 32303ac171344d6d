/*
 * Checks that the memory backend needs no one to advance a clock when the real one is in use: a
 * written buffer comes back by itself, after about its playing time, and its bytes are recorded as
 * played.
 */
#include "device/sound/memory/memory_sound_backend.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "device/base/clock.h"
#include "device/sound/wave_out.h"
#include "tests/device/sound/sound_test_support.h"

namespace {

using device::NoticeKind;
using device::SoundResult;

// With the real clock the memory backend paces itself: a 100 ms buffer comes back after about that.
TEST(MemoryBackendTest, PacesItselfWithTheRealClock) {
    // The choice of clock is global, and other fixtures switch to the manual one, under which the
    // wait below would not end by itself.
    device::Clock::use_real();
    auto backend = std::make_shared<device::MemorySoundBackend>();
    device::set_sound_backend(backend);
    device::NoticeChannel channel;
    device::WaveOutId id = 0;
    ASSERT_EQ(device::wave_out_open(id, device::WaveFormat::pcm(1, 8000, 8), channel), SoundResult::Ok);
    EXPECT_EQ(channel.wait().kind, NoticeKind::OutputOpen);
    sound_test::Buffer buffer(sound_test::pattern(800));
    device::wave_out_prepare_header(id, buffer.header);
    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(device::wave_out_write(id, buffer.header), SoundResult::Ok);
    const device::Notice done = channel.wait();
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(done.kind, NoticeKind::OutputDone);
    // 800 bytes at 8000 bytes a second last 100 ms; the bound leaves 10 ms for rounding. There is
    // no upper bound, as a busy machine may wake the test late.
    EXPECT_GE(took, std::chrono::milliseconds(90));
    EXPECT_EQ(backend->played(), sound_test::pattern(800));
    EXPECT_EQ(device::wave_out_close(id), SoundResult::Ok);
    device::set_sound_backend(nullptr);
}

}  // namespace
