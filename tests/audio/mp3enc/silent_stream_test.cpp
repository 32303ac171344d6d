// A silent stream is fully determined by the frame rules: headers, side information, the reservoir's
// main-data pointers and the filler. This test builds it from those rules alone and compares byte by byte.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "tests/audio/mp3enc/mp3_check.h"

namespace {

// Rebuilds the stream an encoder must produce for silence and compares it with the encoder's
// output. A first pass over the frames computes padding, reservoir and back pointer, and collects
// headers apart from one continuous run of main-data bits. A second pass cuts that run into the
// space behind each header. As silence has no coded lines, the main data is filler alone, and its
// alternating bit carries over from frame to frame. Two further tests check back pointers and
// filler text directly in the encoder's output.
struct Format {
    int rate;
    int channels;
    int kbps;
    int bit_rate_index;
    // 44100, 22050 and 11025 all use index 0; the version bit and the last sync bit tell them
    // apart.
    int rate_index;
    int version;  // 1 MPEG-1, 0 otherwise
};

class Bits {
  public:
    // Appends the lowest count bits, highest first, as the stream is read: put(210, 8) adds
    // 11010010.
    void put(uint32_t value, int count) {
        for (int i = count - 1; i >= 0; --i) {
            m_bits.push_back(((value >> i) & 1) != 0);
        }
    }
    const std::vector<bool>& bits() const { return m_bits; }

  private:
    std::vector<bool> m_bits;
};

// The fixed filler text and the stream-wide alternating bits.
void filler(Bits* main, int n, int* toggle) {
    // n is the number of bits still to fill, so a short drain cuts the text: 20 bits hold two
    // letters and then 4 alternating bits.
    for (uint32_t letter : {0x4Cu, 0x41u, 0x4Du, 0x45u}) {
        if (n >= 8) {
            main->put(letter, 8);
            n -= 8;
        }
    }
    // The second part starts only if 32 bits are left after the letters, but may still be cut:
    // exactly 32 hold four of its six characters.
    if (n >= 32) {
        for (const char* p = "3.93.1"; *p && n >= 8; ++p) {
            main->put(static_cast<uint8_t>(*p), 8);
            n -= 8;
        }
    }
    for (; n > 0; --n) {
        // The caller keeps the toggle, so the next drain goes on with the opposite bit instead of
        // restarting at 0.
        main->put(static_cast<uint32_t>(*toggle), 1);
        *toggle ^= 1;
    }
}

std::vector<uint8_t> silent_stream(const Format& f, int frames) {
    const int granules = f.version == 1 ? 2 : 1;
    // The 4 header bytes are included: 4 + 17 or 4 + 32 for MPEG-1, 4 + 9 or 4 + 17 otherwise.
    const int side_bytes = f.version == 1 ? (f.channels == 1 ? 21 : 36) : (f.channels == 1 ? 13 : 21);
    const int numerator = (f.version + 1) * 72000 * f.kbps;
    const int fraction = numerator % f.rate;
    // Starting at the remainder leaves the first frame unpadded. At 44100 Hz and 128 kbit/s,
    // 18432000 / 44100 is 417 remainder 42300: frame 0 brings lag to 0 and has 417 bytes, frame 1
    // goes negative and gets 418.
    int lag = fraction;
    int reservoir = 0;
    int main_data_begin = 0;
    int toggle = 0;
    Bits main;
    std::vector<Bits> headers;
    std::vector<int> sizes;
    for (int k = 0; k < frames; ++k) {
        lag -= fraction;
        const int padding = lag < 0 ? 1 : 0;
        if (lag < 0) {
            lag += f.rate;
        }
        const int bytes = numerator / f.rate + padding;
        const int frame_bits = 8 * bytes;
        const bool off = f.kbps >= 320;
        // The back pointer has 9 bits in MPEG-1 and 8 otherwise, so the reservoir ends at 511 * 8
        // = 4088 or 255 * 8 = 2040 bits. At 320 kbit/s it is not used.
        const int maximum =
            (off || frame_bits > 11520) ? 0 : std::min(11520 - frame_bits, f.version ? 4088 : 2040);
        const int mean = (frame_bits - 8 * side_bytes) / granules;
        Bits h;
        // Rates below 16000 Hz are MPEG-2.5, which clears the last of the 12 sync bits.
        h.put(f.rate < 16000 ? 0xFFE : 0xFFF, 12);
        h.put(static_cast<uint32_t>(f.version), 1);
        h.put(1, 2);
        h.put(1, 1);
        h.put(static_cast<uint32_t>(f.bit_rate_index), 4);
        h.put(static_cast<uint32_t>(f.rate_index), 2);
        h.put(static_cast<uint32_t>(padding), 1);
        h.put(0, 1);
        h.put(f.channels == 2 ? 1 : 3, 2);
        // Mode extension 2 means mid/side without intensity stereo; it counts only in the joint
        // stereo mode set just above.
        h.put(f.channels == 2 ? 2 : 0, 2);
        h.put(0, 1);
        h.put(1, 1);
        h.put(0, 2);
        // Written before the update below, since the pointer tells how many bytes earlier frames
        // left free for this one.
        h.put(static_cast<uint32_t>(main_data_begin), f.version ? 9 : 8);
        h.put(0, f.version ? (f.channels == 2 ? 3 : 5) : f.channels);
        if (f.version) {
            for (int ch = 0; ch < f.channels; ++ch) {
                h.put(0xF, 4);  // scfsi: granule 1 reuses every factor of granule 0
            }
        }
        // Each granule and channel takes 59 bits in MPEG-1 and 63 otherwise. MPEG-1 stereo adds up
        // to 32 + 9 + 3 + 8 + 4 * 59 = 288 bits, the 36 bytes of side_bytes.
        for (int gr = 0; gr < granules; ++gr) {
            for (int ch = 0; ch < f.channels; ++ch) {
                h.put(0, 12 + 9);  // part2_3_length, big_values
                h.put(210, 8);     // global gain of silence
                h.put(0, f.version ? 4 : 9);
                h.put(0, 1 + 15 + 4 + 3);  // window switching, tables, regions
                h.put(0, f.version ? 3 : 2);
            }
            reservoir += f.channels * (mean / f.channels);
        }
        if (f.channels == 2 && (mean & 1)) {
            ++reservoir;
        }
        // What exceeds the maximum must be filled now. Frame 1 at 44100 Hz stereo, 128 kbit/s:
        // 3048 + 3056 - 4088 = 2016 bits.
        int drain = reservoir - maximum;
        if (drain <= 0) {
            drain = reservoir % 8;
        }
        reservoir -= drain;
        filler(&main, drain, &toggle);
        // Space that was not drained moves the pointer further back: frame 0 of that stream gives
        // (3336 - 288) / 8 = 381, frame 1 adds 130 and reaches 511.
        main_data_begin += (frame_bits - 8 * side_bytes - drain) / 8;
        reservoir = main_data_begin * 8;
        headers.push_back(h);
        sizes.push_back(bytes);
    }
    // The end of the stream fills the rest of the last frame.
    size_t capacity = 0;
    for (size_t k = 0; k < sizes.size(); ++k) {
        capacity += 8 * static_cast<size_t>(sizes[k] - side_bytes);
    }
    filler(&main, static_cast<int>(capacity - main.bits().size()), &toggle);
    std::vector<uint8_t> out;
    size_t next = 0;
    for (size_t k = 0; k < sizes.size(); ++k) {
        std::vector<bool> frame = headers[k].bits();
        frame.resize(8 * static_cast<size_t>(side_bytes), false);
        while (frame.size() < 8 * static_cast<size_t>(sizes[k])) {
            // next runs on across frames, so filler of one frame may lie in the space of an
            // earlier one.
            frame.push_back(main.bits()[next++]);
        }
        for (size_t i = 0; i < frame.size(); i += 8) {
            uint8_t byte = 0;
            for (size_t b = 0; b < 8; ++b) {
                byte = static_cast<uint8_t>((byte << 1) | (frame[i + b] ? 1 : 0));
            }
            out.push_back(byte);
        }
    }
    return out;
}

TEST(Mp3SilentStream, EqualsTheStreamTheFrameRulesDefine) {
    const Format formats[] = {
        {8000, 1, 16, 2, 2, 0},   {11025, 1, 16, 2, 0, 0},   {11025, 1, 32, 4, 0, 0},
        {22050, 1, 32, 4, 0, 0},  {44100, 1, 64, 5, 0, 1},   {44100, 1, 96, 7, 0, 1},
        {44100, 2, 128, 9, 0, 1}, {44100, 2, 256, 13, 0, 1}, {44100, 2, 320, 14, 0, 1},
        {11025, 2, 64, 8, 0, 0},  {48000, 2, 192, 11, 1, 1}, {16000, 1, 64, 8, 2, 0},
    };
    for (const Format& f : formats) {
        for (int n : {0, 3000, 44100}) {
            const mp3check::Encoded e = mp3check::encode(
                std::vector<int16_t>(static_cast<size_t>(n * f.channels), 0), f.channels, f.rate, f.kbps);
            ASSERT_TRUE(e.ok);
            // Rounds n + 1728 up to whole frames, so even empty input yields 2 frames of 1152
            // samples or 3 of 576.
            const int frames = (n + 1728 + e.frame_samples - 1) / e.frame_samples;
            const std::vector<uint8_t> expected = silent_stream(f, frames);
            ASSERT_EQ(e.bytes.size(), expected.size())
                << f.rate << " " << f.channels << " " << f.kbps << " n=" << n;
            EXPECT_EQ(e.bytes, expected) << f.rate << " " << f.channels << " " << f.kbps << " n=" << n;
        }
    }
}

TEST(Mp3SilentStream, MainDataPointersFillTheReservoir) {
    struct Case {
        int rate, channels, kbps;
        std::vector<int> pointers;
    };
    // Pointers grow by the frame size less header and side information until they hit the limit.
    // At 22050 Hz the frames have 104 and 105 bytes, so 91 is followed by 91 + 92 = 183, and the
    // next sum, 274, is held at 255.
    const Case cases[] = {{44100, 2, 128, {0, 381, 511, 511}},
                          {8000, 1, 16, {0, 131, 255, 255}},
                          {22050, 1, 32, {0, 91, 183, 255}},
                          {44100, 1, 96, {0, 292, 511, 511}}};
    for (const Case& c : cases) {
        const mp3check::Encoded e = mp3check::encode(
            std::vector<int16_t>(static_cast<size_t>(8000 * c.channels), 0), c.channels, c.rate, c.kbps);
        const mp3check::Walk walk = mp3check::walk_frames(e.bytes);
        ASSERT_GE(walk.frames.size(), c.pointers.size());
        for (size_t k = 0; k < c.pointers.size(); ++k) {
            EXPECT_EQ(walk.frames[k].main_data_begin, c.pointers[k]) << c.rate << " frame " << k;
        }
    }
}

TEST(Mp3SilentStream, FillerCarriesTheTextAndAlternatingBits) {
    // 44100 Hz stereo at 128 kbit/s drains 2016 bits in its second frame: the text, then 0x55 bytes.
    const mp3check::Encoded e = mp3check::encode(std::vector<int16_t>(8000 * 2, 0), 2, 44100, 128);
    const mp3check::Walk walk = mp3check::walk_frames(e.bytes);
    ASSERT_GE(walk.frames.size(), 3u);
    // The drain of frame 1 lies in the main-data area of frames 0 to 2: find the text, then what follows.
    const uint8_t text[] = {0x4C, 0x41, 0x4D, 0x45, 0x33, 0x2E, 0x39, 0x33, 0x2E, 0x31};
    // Frame 0 drains nothing, so the text is the first main data of the stream and no header can
    // split it.
    auto it = std::search(e.bytes.begin(), e.bytes.end(), std::begin(text), std::end(text));
    ASSERT_NE(it, e.bytes.end());
    // The toggle starts at 0, so the bits after the ten text bytes read 01010101.
    EXPECT_EQ(*(it + 10), 0x55);
    EXPECT_EQ(*(it + 11), 0x55);
}

}  // namespace
