#include "audio/dsp/equalizer_pcm.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>

#include "tests/audio/audio_test_support.h"
#include "tests/audio/dsp/dsp_signals.h"

namespace {

using audio::EqualizerPCM;
using audio::PCMData;
using audio_test::PcmSource;
using dsp_test::amplitude_at;
using dsp_test::samples_of;
using dsp_test::sine;

struct Band {
    double centre, gain, octaves;
};

// The peaking filter's response at a frequency, in double, from the band's design formulas.
double design_gain_db(const Band& band, double hz, int rate) {
    const double s = std::sinh(band.octaves * std::log(2.0) / 2);
    const double a = std::pow(10.0, band.gain / 40);
    const double w0 = 2 * M_PI * band.centre / rate;
    const double alpha = std::sin(w0) * s;
    const double a0 = 1 + alpha / a;
    const double b0 = (1 + alpha * a) / a0, b1 = -2 * std::cos(w0) / a0, b2 = (1 - alpha * a) / a0;
    const double a1 = b1, a2 = (1 - alpha / a) / a0;
    const std::complex<double> z1 = std::polar(1.0, -2 * M_PI * hz / rate);
    const std::complex<double> h = (b0 + b1 * z1 + b2 * z1 * z1) / (1.0 + a1 * z1 + a2 * z1 * z1);
    return 20 * std::log10(std::abs(h));
}

PCMData block_of(const std::vector<int>& samples, int channels, int bits, int rate) {
    return audio_test::pcm(dsp_test::bytes_from(samples, bits), channels, bits, rate);
}

// Runs a stream through a band by pulling, as the player does, and returns the output samples.
std::vector<int> run(EqualizerPCM& band, const std::vector<int>& input, int channels, int bits, int rate,
                     int pull = 4096) {
    PcmSource source;
    source.add(dsp_test::bytes_from(input, bits), channels, bits, rate);
    audio::connect<PCMData>(&source, &band);
    const std::vector<uint8_t> out = dsp_test::drain(band, pull);
    audio::connect<PCMData>(&source, nullptr);
    return samples_of(out, bits);
}

struct Format {
    int channels, bits, rate;
};

TEST(EqualizerPCM, GainAtCentreAndAnOctaveAwayFollowsTheDesign) {
    const Band bands[] = {{1000, 6, 1}, {250, -9, 2}, {4000, 12, 0.5}, {100, -12, 1}, {8000, 3, 1.5}};
    const Format formats[] = {{1, 16, 44100}, {2, 16, 44100}, {1, 8, 44100}, {2, 8, 44100}};
    for (const Band& b : bands) {
        for (const Format& f : formats) {
            for (double hz : {b.centre, b.centre * 2, b.centre / 2}) {
                SCOPED_TRACE(testing::Message()
                             << b.centre << " Hz " << b.gain << " dB " << b.octaves << " oct, tone " << hz
                             << " Hz, " << f.channels << " ch " << f.bits << " bit");
                EqualizerPCM band;
                band.set_frequency(b.centre);
                band.set_gain(b.gain);
                band.set_bandwidth(b.octaves);
                // Loud enough to measure in 8 bits, quiet enough that the limiter stays out of it.
                const double amplitude = 0.6 / std::max(1.0, std::pow(10.0, b.gain / 20));
                const int frames = f.rate / 2;
                const std::vector<int> in = sine(hz, amplitude, frames, f.channels, f.bits, f.rate);
                const std::vector<int> out = run(band, in, f.channels, f.bits, f.rate);
                ASSERT_EQ(out.size(), in.size());
                const int settle = f.rate / 20;
                const int count = frames - settle;
                for (int c = 0; c < f.channels; ++c) {
                    const double a_in = amplitude_at(in, f.channels, c, hz, f.rate, settle, count);
                    const double a_out = amplitude_at(out, f.channels, c, hz, f.rate, settle, count);
                    EXPECT_NEAR(20 * std::log10(a_out / a_in), design_gain_db(b, hz, f.rate), 0.5)
                        << "channel " << c;
                }
            }
        }
    }
}

TEST(EqualizerPCM, CoefficientsAreTheDesignInQ28) {
    EqualizerPCM::Coefficients c;
    ASSERT_TRUE(EqualizerPCM::design(1000, 1, 6, 44100, c));
    const double s = std::sinh(std::log(2.0) / 2), a = std::pow(10.0, 6 / 40.0);
    const double w0 = 2 * M_PI * 1000 / 44100, alpha = std::sin(w0) * s, a0 = 1 + alpha / a;
    EXPECT_EQ(c.b0, static_cast<int64_t>((1 + alpha * a) / a0 * 268435456.0));
    EXPECT_EQ(c.a1, static_cast<int64_t>(-2 * std::cos(w0) / a0 * 268435456.0));
    EXPECT_EQ(c.b1, c.a1);
    EXPECT_EQ(c.b2, static_cast<int64_t>((1 - alpha * a) / a0 * 268435456.0));
    EXPECT_EQ(c.a2, static_cast<int64_t>((1 - alpha / a) / a0 * 268435456.0));
}

TEST(EqualizerPCM, BypassedBlocksPassAsTheSameBuffer) {
    struct Case {
        double centre, gain;
        int bits, channels;
        bool bypassed;
    };
    const Case cases[] = {
        {21940, 6, 16, 2, false}, {21941, 6, 16, 2, true}, {1000, 0, 16, 2, true},
        {1000, 6, 24, 2, true},   {1000, 6, 16, 3, true},  {1000, 6, 8, 1, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.centre << " Hz " << k.gain << " dB " << k.bits << " bit");
        EqualizerPCM band;
        band.set_frequency(k.centre);
        band.set_gain(k.gain);
        const int align = k.channels * k.bits / 8;
        const PCMData in =
            audio_test::pcm(audio_test::pattern(static_cast<size_t>(align) * 441), k.channels, k.bits, 44100);
        PcmSource source;
        source.add(audio_test::bytes_of(in), k.channels, k.bits, 44100);
        audio::connect<PCMData>(&source, &band);
        const PCMData out = band.get_data(441);
        EXPECT_EQ(out.buffer.length(), in.buffer.length());
        EXPECT_EQ(out.bits_per_sample, k.bits);
        // A bypassed band adds no delay: the source's bytes come out at once.
        EXPECT_EQ(audio_test::bytes_of(out) == audio_test::bytes_of(in), k.bypassed);
        audio::connect<PCMData>(&source, nullptr);
    }
}

TEST(EqualizerPCM, LimiterTargets) {
    EXPECT_EQ(EqualizerPCM::limit_target(0x8000000), 0x7000000);
    EXPECT_EQ(EqualizerPCM::limit_target(0xA000000), 0x8000000);
    EXPECT_EQ(EqualizerPCM::limit_target(0x7000000), 0x6800000);
}

TEST(EqualizerPCM, LoudBoostBendsHalfWavesInsteadOfClipping) {
    // A quarter-scale 1 kHz tone boosted by 12 dB would peak near full scale; the limiter brings each
    // half-wave to halfway between the knee and its peak.
    EqualizerPCM band;
    band.set_frequency(1000);
    band.set_gain(12);
    const std::vector<int> in = sine(1000, 0.25, 22050, 1, 16, 44100);
    const std::vector<int> out = run(band, in, 1, 16, 44100);
    int peak = 0;
    for (size_t i = 4410 + 4410; i < out.size(); ++i) {
        peak = std::max(peak, std::abs(out[i]));
    }
    const double boosted = 0.25 * std::pow(10.0, 12 / 20.0);
    const double expected = (boosted + 0.75) / 2 * 32768;
    EXPECT_NEAR(peak, expected, expected * 0.01);
    EXPECT_LT(peak, 32767);
}

// A half-wave longer than the band's look-ahead leaves before the limiter sees its end, so a +12 dB band
// drives it past full scale: narrowing to 16 bits must clip it, never wrap it round to the negative side.
TEST(EqualizerPCM, ALongHalfWavePastFullScaleClipsInsteadOfWrapping) {
    const int rate = 44100;
    std::vector<int> in;
    for (int i = 0; i < 2 * rate; ++i) {
        const double t = double(i) / rate;
        const double offset = 24000 * std::min(1.0, t / 0.5);  // a slow rise: no ringing below zero
        const double tone =
            t < 0.5 ? 0.0 : 3000 * std::min(1.0, (t - 0.5) / 0.01) * std::sin(2 * M_PI * 1000 * t);
        in.push_back(static_cast<int>(std::lround(offset + tone)));
    }
    EqualizerPCM band;
    band.set_frequency(1000);
    band.set_gain(12);
    const std::vector<int> out = run(band, in, 1, 16, rate);
    ASSERT_EQ(out.size(), in.size());
    int lowest = 32767;
    int at_full_scale = 0;
    for (size_t i = rate * 7 / 10; i < rate * 18 / 10; ++i) {
        lowest = std::min(lowest, out[i]);
        at_full_scale += out[i] == 32767 ? 1 : 0;
    }
    EXPECT_GT(lowest, 8000) << "a sample wrapped round";
    EXPECT_GT(at_full_scale, 1000) << "the boosted peaks were clipped at full scale";
}

// A model of the band in double (with its Q28 coefficients) for 16-bit sound below the knee.
std::vector<int> model(const EqualizerPCM::Coefficients& c, const std::vector<int>& in) {
    const double q = 268435456.0;
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    std::vector<int> out;
    for (int v : in) {
        const double x = v;
        const double y = (c.b0 * x + c.b1 * x1 + c.b2 * x2 - c.a1 * y1 - c.a2 * y2) / q;
        x2 = x1, x1 = x, y2 = y1, y1 = y;
        out.push_back(static_cast<int>(std::floor(y)));
    }
    return out;
}

TEST(EqualizerPCM, EachStreamComesOutWholeAndAloneWithoutSilenceInFront) {
    // Streams of the same format, each ended by the empty record, pulled in pieces smaller and larger
    // than the look-ahead (800 frames at 8000 Hz): each comes out as all of its own filtered sound from
    // its first sample on, with no silence in front and nothing of the stream before.
    EqualizerPCM band;
    band.set_frequency(2000);
    band.set_gain(4);
    EqualizerPCM::Coefficients c;
    ASSERT_TRUE(EqualizerPCM::design(2000, 1, 4, 8000, c));
    const int pulls[] = {700, 100, 4096, 801};
    for (int stream = 0; stream < 4; ++stream) {
        SCOPED_TRACE(testing::Message() << "stream " << stream << ", pulls of " << pulls[stream]);
        const std::vector<int> in = sine(300 + 500 * stream, 0.3, 3001, 1, 16, 8000);
        const std::vector<int> out = run(band, in, 1, 16, 8000, pulls[stream]);
        ASSERT_EQ(out.size(), in.size());
        const std::vector<int> expected = model(c, in);
        for (size_t i = 0; i < in.size(); ++i) {
            ASSERT_NEAR(out[i], expected[i], 2) << i;
        }
        // The tone is there from the start: a quarter period in, the first samples are loud already.
        int loudest = 0;
        for (size_t i = 0; i < 8; ++i) {
            loudest = std::max(loudest, std::abs(out[i]));
        }
        EXPECT_GT(loudest, 2000);
    }
}

// A stream shorter than the look-ahead comes out whole at its end; a seek (reset) starts the delay
// afresh, again without silence.
TEST(EqualizerPCM, AShortStreamAndASeekLoseNothingAndAddNothing) {
    EqualizerPCM band;
    band.set_frequency(1000);
    band.set_gain(-6);
    EqualizerPCM::Coefficients c;
    ASSERT_TRUE(EqualizerPCM::design(1000, 1, -6, 8000, c));
    const std::vector<int> short_in = sine(440, 0.3, 300, 1, 16, 8000);
    std::vector<int> out = run(band, short_in, 1, 16, 8000, 4096);
    ASSERT_EQ(out.size(), short_in.size());
    std::vector<int> expected = model(c, short_in);
    for (size_t i = 0; i < out.size(); ++i) {
        ASSERT_NEAR(out[i], expected[i], 2) << i;
    }
    // Half a stream pulled, then a seek: the next sound starts at once.
    const std::vector<int> in = sine(440, 0.3, 4000, 1, 16, 8000);
    PcmSource source;
    source.add(dsp_test::bytes_from(in, 16), 1, 16, 8000);
    audio::connect<PCMData>(&source, &band);
    // Each start gives what is beyond the look-ahead of the first pull: 1000 - 800 frames.
    ASSERT_EQ(band.get_data(1000).frame_count(), 200);
    ASSERT_EQ(band.get_data(1000).frame_count(), 1000);
    band.reset();
    const PCMData after_seek = band.get_data(1000);
    audio::connect<PCMData>(&source, nullptr);
    ASSERT_EQ(after_seek.frame_count(), 200);
    const std::vector<int> samples = samples_of(
        std::vector<uint8_t>(after_seek.buffer.data(), after_seek.buffer.data() + after_seek.buffer.length()),
        16);
    int loudest = 0;
    for (size_t i = 0; i < 8; ++i) {
        loudest = std::max(loudest, std::abs(samples[i]));
    }
    EXPECT_GT(loudest, 1000);
}

TEST(EqualizerPCM, PushedStreamEndsWithItsTailThenTheEmptyRecord) {
    EqualizerPCM band;
    band.set_frequency(1000);
    band.set_gain(-6);
    PcmSource source;
    audio_test::Collector sink;
    audio::connect<PCMData>(&source, &band);
    audio::connect<PCMData>(&band, &sink);
    // Pushed in blocks smaller than the look-ahead (800 frames): the first ones only fill the delay and
    // pass nothing on (an empty record would end the stream); then every frame comes out once.
    const std::vector<int> in = sine(440, 0.3, 1000, 2, 16, 8000);
    for (size_t at = 0; at < in.size(); at += 2 * 250) {
        source.push(block_of(std::vector<int>(in.begin() + static_cast<std::ptrdiff_t>(at),
                                              in.begin() + static_cast<std::ptrdiff_t>(at + 2 * 250)),
                             2, 16, 8000));
        EXPECT_EQ(sink.bytes().size(), at < 2 * 750 ? 0u : (at + 2 * 250 - 2 * 800) * 2) << at;
    }
    source.push(PCMData());
    EXPECT_EQ(sink.bytes().size(), in.size() * 2);
    EXPECT_TRUE(sink.last().empty());
    audio::connect<PCMData>(&band, nullptr);
    audio::connect<PCMData>(&source, nullptr);
}

TEST(EqualizerPCM, GainChangeKeepsTheDelayedSound) {
    EqualizerPCM band;
    band.set_frequency(1000);
    band.set_gain(3);
    PcmSource source;
    const std::vector<int> in = sine(440, 0.3, 8000, 1, 16, 8000);
    source.add(dsp_test::bytes_from(in, 16), 1, 16, 8000);
    audio::connect<PCMData>(&source, &band);
    size_t frames = 0;
    for (int i = 0; i < 4; ++i) {
        frames += static_cast<size_t>(band.get_data(1000).frame_count());
    }
    band.set_gain(-3);
    frames += dsp_test::drain(band, 1000).size() / 2;
    EXPECT_EQ(frames, in.size());
    audio::connect<PCMData>(&source, nullptr);
}

}  // namespace
