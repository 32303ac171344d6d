// Whole streams pinned by their length and a hash of their bytes, for every road through the resampler
// (equal rates, integer and other down-sampling ratios, the capped filter, up-sampling) and for call sizes
// that split the filter's window between calls. A change that moves a single bit shows here; a change
// meant to leave the output alone (a faster loop, another buffer layout) must leave these as they are.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "tests/audio/mp3enc/mp3_check.h"
#include "tests/support/byte_hash.h"

namespace {

// Music-like input from integer arithmetic alone (no libm, so the same on every machine): two saw waves
// whose periods differ by channel, under a slow triangle envelope, with a little pseudo-random noise.
std::vector<int16_t> program(int rate, int channels, double seconds) {
    const int frames = static_cast<int>(rate * seconds);
    std::vector<int16_t> pcm(static_cast<size_t>(frames) * static_cast<size_t>(channels));
    uint32_t noise = 12345;
    for (int n = 0; n < frames; ++n) {
        const int envelope = 4000 + (n % 20000 < 10000 ? n % 10000 : 10000 - n % 10000);  // 4000..14000
        for (int ch = 0; ch < channels; ++ch) {
            const int low = 101 + 12 * ch;
            const int high = 37 - 5 * ch;
            const int saw = (n % low) * 2000 / low - 1000 + (n % high) * 600 / high - 300;  // -1300..1300
            noise = noise * 1664525u + 1013904223u;
            const int hiss = static_cast<int>(noise >> 23) - 256;  // -256..255
            pcm[static_cast<size_t>(n) * static_cast<size_t>(channels) + static_cast<size_t>(ch)] =
                static_cast<int16_t>(saw * envelope / 1300 + hiss);
        }
    }
    return pcm;
}

using testing_support::fnv1a;

TEST(Mp3GoldenStream, EveryResamplerRoadKeepsItsBytes) {
    struct Case {
        int rate, channels, kbps, chunk;
        size_t size;
        uint64_t hash;
    };
    const Case cases[] = {
        {44100, 2, 128, 1152, 24659, 0xabeaec3e4335974cull},  // equal rates: copied
        {44100, 2, 64, 1152, 12747, 0x3df394601ffb44dfull},   // 2:1
        {44100, 2, 32, 1152, 6687, 0xa03a0d6417a0608bull},    // 4:1
        {44100, 2, 64, 37, 12747, 0x3df394601ffb44dfull},     // 2:1 in calls far shorter than the filter
        {44100, 2, 48, 1152, 9720, 0xa77ef03f32556896ull},    // 44100 to 16000: no integer ratio
        {44100, 1, 24, 500, 4860, 0x944870616315f161ull},     // 44100 to 16000, mono, odd call size
        {48000, 2, 64, 1000, 12747, 0x5e748891bf7b9b5dull},   // 48000 to 22050
        {32000, 2, 64, 700, 12747, 0x93e7153ee8309b31ull},    // 32000 to 22050: the phase tables' cap
        {192000, 1, 8, 1152, 1728, 0x3644e82ed3ed16f4ull},    // 192000 to 8000: the filter length's cap
        {11000, 1, 64, 333, 13374, 0x9a0f1c754202e0f1ull},    // up-sampling to 11025
        {1000, 1, 16, 1152, 4032, 0xa99ad00f30d44c65ull},     // up-sampling to 8000
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rate << " Hz, " << c.channels << " ch, " << c.kbps
                                        << " kbit/s, calls of " << c.chunk);
        const mp3check::Encoded e =
            mp3check::encode(program(c.rate, c.channels, 1.5), c.channels, c.rate, c.kbps, c.chunk);
        ASSERT_TRUE(e.ok);
        EXPECT_EQ(e.bytes.size(), c.size);
        EXPECT_EQ(fnv1a(e.bytes), c.hash);
    }
}

}  // namespace
