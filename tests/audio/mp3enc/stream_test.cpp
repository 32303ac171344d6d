// Whole streams from the engine: every format it can make decodes without a frame error in two independent
// decoders, frames keep their constant size, and a stream ends with a complete last frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

#include "audio/mp3enc/mp3enc.h"
#include "audio/mp3enc/mp3enc_state.h"
#include "tests/audio/mp3enc/mp3_check.h"

namespace {

using namespace mp3check;

// Two partials and a little noise: exercises big values, count1 and several tables.
std::vector<int16_t> test_signal(int rate, int channels, double seconds) {
    // The fixed seed gives repeated calls with the same arguments the same samples within one
    // build, so a failure can be repeated.
    std::mt19937 random(7);
    std::normal_distribution<double> noise(0.0, 300.0);
    const auto n = static_cast<size_t>(seconds * rate);
    std::vector<int16_t> out(n * static_cast<size_t>(channels));
    for (size_t i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / rate;
        for (int ch = 0; ch < channels; ++ch) {
            // The second partial is 2500 Hz in channel 0 and 1900 Hz in channel 1, and the noise
            // is drawn per sample and channel. The two stereo channels therefore differ, which
            // leaves a side signal to code. Both tones stay below 4000 Hz, half the lowest rate
            // used here.
            const double v = 9000 * std::sin(2 * M_PI * 440 * t) +
                             4000 * std::sin(2 * M_PI * (ch ? 1900 : 2500) * t) + noise(random);
            // The partials reach 13000 together and the noise has no hard limit, so the value is
            // clamped before the cast, which could otherwise wrap around.
            out[i * channels + ch] = static_cast<int16_t>(std::lround(std::clamp(v, -32768.0, 32767.0)));
        }
    }
    return out;
}

// Size of a whole frame in bytes, where version 1 is MPEG-1 and 0 is a low-rate stream with half
// the samples per frame. The division drops the fraction, which padding makes up for over time:
// 144000 * 128 / 44100 is 417.96, so frames have 417 or 418 bytes. At version 0, 32 kbit/s and
// 22050 Hz it gives 104.
int frame_bytes(int version, int kbps, int rate, int padding) {
    return (version + 1) * 72000 * kbps / rate + padding;
}

// Checks the frame headers first, then decodes the same bytes with each decoder the build has. A
// failed ASSERT leaves just this function, so a caller's loop goes on to its next format.
void expect_clean_stream(const Encoded& e, int channels, int kbps, const std::string& name) {
    SCOPED_TRACE(name);
    const Walk walk = walk_frames(e.bytes);
    ASSERT_TRUE(walk.complete) << walk.error;
    ASSERT_FALSE(walk.frames.empty());
    // Header version bits of 3 mean MPEG-1. The result selects both the frame size formula and the
    // limit for main_data_begin below.
    const int version = (walk.frames[0].version_bits == 3) ? 1 : 0;
    for (const Frame& f : walk.frames) {
        ASSERT_EQ(f.version_bits, walk.frames[0].version_bits);
        ASSERT_EQ(f.bit_rate_index, walk.frames[0].bit_rate_index);
        ASSERT_EQ(f.rate_index, walk.frames[0].rate_index);
        ASSERT_EQ(f.size, frame_bytes(version, kbps, e.output_rate, f.padding));
        // Mode 1 is joint stereo and 3 is mono. Mode extension 2 means mid/side coding on and
        // intensity stereo off, so each stereo frame is expected to be coded as mid/side.
        ASSERT_EQ(f.mode, channels == 2 ? 1 : 3);
        ASSERT_EQ(f.mode_extension, channels == 2 ? 2 : 0);
        // main_data_begin is a 9-bit field in MPEG-1 and an 8-bit field in the lower-rate
        // versions, hence 511 and 255.
        ASSERT_LE(f.main_data_begin, version == 1 ? 511 : 255);
    }
    const Decoded mad = decode_mad(e.bytes);
    const Decoded mpg = decode_mpg123(e.bytes);
    if (mad.available) {
        EXPECT_EQ(mad.errors, 0) << mad.first_error;
        EXPECT_EQ(mad.frames, static_cast<int>(walk.frames.size()));
        EXPECT_EQ(mad.rate, e.output_rate);
        EXPECT_EQ(mad.channels, channels);
        // The sample count covers all channels, so a frame of 1152 samples in stereo must yield
        // 2304 values. A decoder that drops the first or last frame fails here.
        EXPECT_EQ(mad.pcm.size(), walk.frames.size() * e.frame_samples * channels);
    }
    if (mpg.available) {
        EXPECT_EQ(mpg.errors, 0) << mpg.first_error;
        EXPECT_EQ(mpg.frames, static_cast<int>(walk.frames.size()));
        EXPECT_EQ(mpg.rate, e.output_rate);
        EXPECT_EQ(mpg.pcm.size(), walk.frames.size() * e.frame_samples * channels);
    }
    // The loop indexes both outputs with one counter, so it runs only when their sizes agree.
    // Where both decoders are present, a difference in size has already failed one of the checks
    // above.
    if (mad.available && mpg.available && mad.pcm.size() == mpg.pcm.size()) {
        // A fixed-point and a floating-point decoder agree closely on a standard stream.
        int worst = 0;
        for (size_t i = 0; i < mad.pcm.size(); ++i) {
            worst = std::max(worst, std::abs(mad.pcm[i] - mpg.pcm[i]));
        }
        EXPECT_LE(worst, 4);
    }
}

TEST(Mp3Stream, EveryFormatDecodesCleanly) {
    // Decoding an empty stream serves as a probe for whether a decoder is built in. With neither
    // present the test would check headers alone, so it is skipped.
    if (!decode_mad({}).available && !decode_mpg123({}).available) {
        GTEST_SKIP() << "neither libmad nor libmpg123 is part of this build";
    }
    const int rates[] = {8000, 11025, 12000, 16000, 22050, 24000, 32000, 44100, 48000};
    const int bit_rates[] = {8, 16, 32, 64, 96, 128, 160};
    int made = 0;
    for (int rate : rates) {
        for (int channels = 1; channels <= 2; ++channels) {
            for (int kbps : bit_rates) {
                const Encoded e = encode(test_signal(rate, channels, 0.3), channels, rate, kbps);
                if (!e.ok) {
                    continue;  // no legal format, e.g. 16 kbit/s stereo at 48000 Hz has none at MPEG-1
                }
                ++made;
                // The requested rate goes into the label only; the checks use e.output_rate, which
                // can differ from it when the engine resamples.
                expect_clean_stream(e, channels, kbps,
                                    std::to_string(rate) + " Hz " + std::to_string(channels) + " ch " +
                                        std::to_string(kbps) + " kbit/s");
            }
        }
    }
    // The loops try 9 * 2 * 7 = 126 combinations. This lower bound keeps the "continue" above from
    // hiding an engine that refuses most of them.
    EXPECT_GE(made, 100);
}

TEST(Mp3Stream, EveryBitRateAt44100StereoDecodesCleanly) {
    // These are the fourteen fixed bit rates of MPEG-1 Layer III. Unlike in the test above, each
    // of them must be accepted.
    for (int kbps : {32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320}) {
        const Encoded e = encode(test_signal(44100, 2, 0.3), 2, 44100, kbps);
        ASSERT_TRUE(e.ok) << kbps;
        expect_clean_stream(e, 2, kbps, std::to_string(kbps) + " kbit/s");
    }
}

// The recording formats of the settings, and the WAV-to-MP3 conversion at 64 kbit/s.
struct Preset {
    int rate;
    int channels;
    int kbps;
};
constexpr Preset kPresets[] = {{8000, 1, 16},  {11025, 1, 16}, {11025, 1, 32}, {22050, 1, 32},
                               {44100, 1, 64}, {44100, 1, 96}, {44100, 2, 64}, {44100, 2, 128}};

TEST(Mp3Stream, FrameCountFollowsTheInputLength) {
    for (const Preset& p : kPresets) {
        // This engine is created just to learn the output rate and frame length, and is released
        // before the loop, where encode() does the actual work.
        Mp3EncoderConfig* engine = mp3enc_create(p.rate, p.channels, p.kbps);
        ASSERT_NE(engine, nullptr);
        const bool same_rate = engine->output_rate == p.rate;
        const int frame = mp3enc_frame_samples(engine);
        mp3enc_release(engine);
        // The expected count below is computed from input samples, so it does not hold for a
        // preset whose output rate differs.
        if (!same_rate) {
            continue;
        }
        // The lengths lie on and just below the multiples 576 and 1152, where an off-by-one would
        // change the frame count, with no input at all as the lower end.
        for (int n : {0, 1, 575, 576, 1151, 1152, 5000, 10007}) {
            std::vector<int16_t> pcm(static_cast<size_t>(n * p.channels), 1000);
            const Encoded e = encode(pcm, p.channels, p.rate, p.kbps, 700);
            const Walk walk = walk_frames(e.bytes);
            ASSERT_TRUE(walk.complete) << walk.error;
            // This is (n + 1728) / frame rounded up: 1728 samples are added to the input and the
            // last frame is filled. With frames of 1152, n = 576 gives exactly 2 frames and n =
            // 1151 gives 3. With frames of 576, n = 0 still gives 3.
            EXPECT_EQ(walk.frames.size(), static_cast<size_t>((n + 1728 + frame - 1) / frame))
                << p.rate << " " << p.kbps << " n=" << n;
        }
    }
}

TEST(Mp3Stream, PaddingFollowsTheSlotLag) {
    // Two seconds of stereo silence; padding depends on rate and bit rate, not on the content.
    const Encoded e = encode(std::vector<int16_t>(2 * 44100 * 2), 2, 44100, 128);
    const Walk walk = walk_frames(e.bytes);
    ASSERT_GE(walk.frames.size(), 3u);
    EXPECT_EQ(walk.frames[0].padding, 0);
    EXPECT_EQ(walk.frames[1].padding, 1);
    EXPECT_EQ(walk.frames[2].padding, 1);
    // Over the stream 42300 of every 44100 frames are padded.
    int lag = 42300;
    // The same accumulator is replayed here. 144000 * 128 is 417 * 44100 + 42300, so each frame
    // owes 42300/44100 of a byte. The lag goes from 42300 to 0 (no padding), then to -42300
    // (padded, back up to 1800), then to -40500 (padded, 3600). It gains 1800 per padded frame, so
    // the next frame without padding is the one at index 25.
    for (const Frame& f : walk.frames) {
        lag -= 42300;
        const int expected = lag < 0 ? 1 : 0;
        if (lag < 0) {
            lag += 44100;
        }
        ASSERT_EQ(f.padding, expected);
    }
}

TEST(Mp3Stream, CallSizesDoNotChangeTheStream) {
    for (const Preset& p : kPresets) {
        const std::vector<int16_t> pcm = test_signal(p.rate, p.channels, 0.25);
        const Encoded whole = encode(pcm, p.channels, p.rate, p.kbps, 1152);
        // Chunks of 1 and 100 samples make the engine collect input over many calls, 576 is half
        // an MPEG-1 frame, and 1000 drifts against the frame boundaries.
        for (int chunk : {1, 100, 576, 1000}) {
            const Encoded parts = encode(pcm, p.channels, p.rate, p.kbps, chunk);
            if (whole.output_rate == p.rate) {
                EXPECT_EQ(parts.bytes, whole.bytes) << p.rate << " " << p.kbps << " chunk " << chunk;
            } else {
                // The resampler's phase is recomputed per call in float: nearly, not bit, identical.
                EXPECT_EQ(parts.bytes.size(), whole.bytes.size())
                    << p.rate << " " << p.kbps << " chunk " << chunk;
            }
        }
    }
}

TEST(Mp3Stream, BitPositionsWrapWithoutABreak) {
    // The bit position restarts after 10^9 bits (about 52 minutes at 320 kbit/s); move a stream just
    // before that point and check that it goes on seamlessly.
    Mp3EncoderConfig* c = mp3enc_create(44100, 2, 128);
    ASSERT_NE(c, nullptr);
    const std::vector<int16_t> pcm = test_signal(44100, 1, 1.0);
    std::vector<uint8_t> out(static_cast<size_t>(mp3enc_output_bound(c, -1)) + 8192);
    std::vector<uint8_t> stream;
    // Only full blocks of 1152 are fed: 44100 samples make 38 of them, and the remaining 324 are
    // left out. The mono signal serves as both left and right.
    for (size_t at = 0; at + 1152 <= pcm.size(); at += 1152) {
        // Ten blocks in, the stream is under way. total_bits and each write_time in the ring move
        // by the same shift, so the distances between them stay as they were; moving one alone
        // would put headers in the wrong place. The position becomes 999,980,000, and at about
        // 3344 bits per frame the limit is reached some six frames later.
        if (at == 10 * 1152) {
            const int shift = 1000000000 - 20000 - c->state->total_bits;
            c->state->total_bits += shift;
            for (Mp3HeaderEntry& e : c->state->ring) {
                e.write_time += shift;
            }
        }
        const int n = mp3enc_encode(c, pcm.data() + at, pcm.data() + at, 1152, out.data(), 0);
        stream.insert(stream.end(), out.begin(), out.begin() + n);
    }
    // Without the restart the value would still be above 999,980,000. It is read before the
    // release, which ends the use of c.
    EXPECT_LT(c->state->total_bits, 1000000);  // it wrapped
    const int n = mp3enc_flush(c, out.data(), 0);
    stream.insert(stream.end(), out.begin(), out.begin() + n);
    mp3enc_release(c);
    // The test drives the engine directly rather than through encode(), so it fills in the Encoded
    // by hand for the shared checks.
    expect_clean_stream(Encoded{stream, 44100, 1152, 2, true}, 2, 128, "wrapped");
}

TEST(Mp3Stream, CountZeroChangesNothing) {
    Mp3EncoderConfig* engine = mp3enc_create(22050, 1, 32);
    ASSERT_NE(engine, nullptr);
    // The buffers are real, so the count is the one unusual argument. Both zero and a negative
    // count must return 0 bytes.
    const int16_t samples[4] = {};
    uint8_t out[8] = {};
    EXPECT_EQ(mp3enc_encode(engine, samples, samples, 0, out, sizeof(out)), 0);
    EXPECT_EQ(mp3enc_encode(engine, samples, samples, -5, out, sizeof(out)), 0);
    mp3enc_release(engine);
}

TEST(Mp3Stream, EndsWithTheLastFractionOfASecond) {
    // A tone only in the last 100 ms of the input must come out of the decoder at full level.
    for (const Preset& p : kPresets) {
        const int n = p.rate;  // one second
        const int tone = p.rate / 10;
        std::vector<int16_t> pcm(static_cast<size_t>(n * p.channels), 0);
        const std::vector<int16_t> burst = sine(p.rate, p.channels, 0.1, 400, 12000);
        std::copy(burst.begin(), burst.begin() + tone * p.channels, pcm.end() - tone * p.channels);
        const Encoded e = encode(pcm, p.channels, p.rate, p.kbps);
        const Walk walk = walk_frames(e.bytes);
        ASSERT_TRUE(walk.complete) << walk.error;
        const Decoded d = decode_mad(e.bytes);
        if (!d.available) {
            GTEST_SKIP() << "libmad is not part of this build";
        }
        const std::vector<int16_t> y = channel_of(d.pcm, p.channels, 0);
        // Positions in the input are converted to positions in the decoded output, which has the
        // engine's output rate.
        const double scale = static_cast<double>(e.output_rate) / p.rate;
        const auto delay = static_cast<size_t>(1105);
        // The burst is looked for 1105 output samples late, the delay counted for encoder and
        // decoder together. At 44100 Hz it starts at 39690 + 1105 = 40795 and ends at 45205,
        // beyond the 44100 samples of input, so the decoded stream has to run on past the input's
        // end.
        const auto start = static_cast<size_t>((n - tone) * scale) + delay;
        const auto length = static_cast<size_t>(tone * scale);
        ASSERT_GE(y.size(), start + length) << p.rate << " " << p.kbps;
        // Skip the edges of the burst, where the transform spreads it.
        const double level = rms(y, start + length / 4, start + length * 3 / 4);
        // A full-scale copy of the sine has an RMS of 12000 / sqrt(2), about 8485. The tolerance
        // of 1.5 dB accepts roughly 7140 to 10085.
        EXPECT_NEAR(20 * std::log10(level / (12000 / std::sqrt(2.0))), 0.0, 1.5) << p.rate << " " << p.kbps;
    }
}

}  // namespace
