#include "device/sound/software_volume.h"

#include <gtest/gtest.h>

#include <vector>

#include "device/sound/wave_types.h"

namespace {

TEST(SoftwareVolumeTest, EightBitScalesAroundTheMiddle) {
    struct Case {
        int channels;
        uint32_t volume;
        std::vector<uint8_t> in, out;
    };
    const Case cases[] = {
        {1, device::pack_volume(0x8000, 0), {0, 128, 255, 200}, {64, 128, 191, 164}},  // mono: left word
        {2, device::pack_volume(0xFFFF, 0), {0, 0, 255, 255}, {0, 128, 255, 128}},
        {2, device::pack_volume(0, 0xFFFF), {10, 20, 30, 40}, {128, 20, 128, 40}},
        {1, device::kFullVolume, {1, 2, 3}, {1, 2, 3}},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes = c.in;
        device::apply_software_volume(bytes.data(), bytes.size(), c.channels, 8, 0, c.volume);
        EXPECT_EQ(bytes, c.out) << std::hex << c.volume;
    }
}

// The channel of a sample follows its place in the buffer, also when a piece starts mid-buffer.
TEST(SoftwareVolumeTest, ChannelsFollowThePlaceInTheBuffer) {
    std::vector<uint8_t> bytes = {0x10, 0x27, 0x10, 0x27};  // two 16-bit samples of 10000
    device::apply_software_volume(bytes.data(), bytes.size(), 2, 16, 1, device::pack_volume(0xFFFF, 0));
    // sample 1 is a right sample (silenced), sample 2 a left one (kept)
    EXPECT_EQ(bytes, (std::vector<uint8_t>{0, 0, 0x10, 0x27}));
}

}  // namespace
