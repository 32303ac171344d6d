// Compressed files through the whole playback path on the in-memory device: with every stage neutral
// the device plays what audio-probe decodes; with the equalizer, the level filter and half speed on,
// the length follows the stages' rules and the equalizer's gain is the one its design promises.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>

#include "audio/dsp/equalizer_pcm.h"
#include "tests/document/document_fixture.h"
#include "tests/support/codec_fixtures.h"
#include "tests/support/mp3_streams.h"

namespace {

using testing_support::Bytes;
using testing_support::DocumentFixture;

const std::string kProbe = TLX_BINARY_DIR "/tools/audio-probe";

class WholeChainTest : public DocumentFixture {
  protected:
    // Makes `name` in the codec's format from the test signal; false when its encoder is missing.
    bool make(const std::string& codec, const std::string& name) {
        const int frames = 2 * 44100 + 777;
        if (codec == "mp3") {
            const auto signal = testing_support::test_signal(frames, 2, 44100);
            testing_support::write_file(path(name), testing_support::encode_mp3(signal, 2, 44100, 128));
            return true;
        }
        if (testing_support::find_tool(codec == "ogg" ? "oggenc" : "mpcenc").empty()) {
            return false;
        }
        testing_support::write_test_wav(path("source.wav"), frames, 2, 44100);
        return codec == "ogg" ? testing_support::run_oggenc(path("source.wav"), path(name))
                              : testing_support::run_mpcenc(path("source.wav"), path(name));
    }
    Bytes probe_decode(const std::string& name) {
        const std::string out = path(name + ".decoded.wav");
        EXPECT_EQ(testing_support::run_tool({kProbe, path(name), "--decode", out}).exit_code, 0);
        return testing_support::to_bytes(testing_support::wav_samples(out));
    }
    void play_to_the_end(const std::string& name) {
        Document& doc = document();
        doc.set_playlist(L"", items({wpath(name)}), 0, false);
        ASSERT_TRUE(doc.play_item(0));
        ASSERT_TRUE(run_until_stopped(60000));
    }
};

class NeutralChainTest : public WholeChainTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(NeutralChainTest, PlaysExactlyWhatTheProbeDecodes) {
    const std::string codec = GetParam();
    const std::string name = "item." + codec;
    if (!make(codec, name)) {
        GTEST_SKIP() << "no encoder for " << codec;
    }
    const Bytes reference = probe_decode(name);
    ASSERT_GT(reference.size(), 44100u * 4u);
    play_to_the_end(name);
    EXPECT_EQ(m_backend->played().size(), reference.size());
    EXPECT_TRUE(m_backend->played() == reference);
}

INSTANTIATE_TEST_SUITE_P(Codecs, NeutralChainTest, ::testing::Values("mp3", "ogg", "mpc"));

// The band's response at a frequency from its Q28 coefficients.
double design_gain(double centre, double octaves, double gain_db, double hz, int rate) {
    audio::EqualizerPCM::Coefficients c;
    if (!audio::EqualizerPCM::design(centre, octaves, gain_db, rate, c)) {
        return 1.0;
    }
    const double q = 268435456.0;
    const std::complex<double> z1 = std::polar(1.0, -2.0 * M_PI * hz / rate);
    const std::complex<double> z2 = z1 * z1;
    const std::complex<double> h =
        (double(c.b0) + double(c.b1) * z1 + double(c.b2) * z2) / (q + double(c.a1) * z1 + double(c.a2) * z2);
    return std::abs(h);
}

double rms(const std::vector<int16_t>& s, size_t from, size_t to) {
    double sum = 0;
    for (size_t i = from; i < to; ++i) {
        sum += double(s[i]) * s[i];
    }
    return std::sqrt(sum / double(to - from));
}

TEST_F(WholeChainTest, TheEqualizerOnThePathGivesItsDesignedGain) {
    const int rate = 44100;
    const int frames = 2 * rate;
    for (double hz : {1000.0, 4000.0, 250.0}) {
        SCOPED_TRACE(hz);
        std::vector<int16_t> tone(frames);
        for (int i = 0; i < frames; ++i) {
            tone[static_cast<size_t>(i)] =
                static_cast<int16_t>(std::lround(3000.0 * std::sin(2 * M_PI * hz * i / rate)));
        }
        ASSERT_TRUE(
            testing_support::python_write_wav(path("tone.wav"), 1, 2, rate, testing_support::to_bytes(tone)));
        m_backend->clear_played();
        Document& doc = document();
        UserSettings s = doc.settings();
        s.equalizer[1] = EqualizerBand(1000.0, 9.0, 1.0, true);
        doc.set_settings(s);
        doc.apply_equalizers();
        play_to_the_end("tone.wav");
        const std::vector<int16_t> out = testing_support::to_samples(m_backend->played());
        ASSERT_EQ(out.size(), size_t(frames));  // the band's look-ahead adds no silence
        const double measured = rms(out, rate / 2, frames) / rms(tone, rate / 2, frames);
        EXPECT_NEAR(20 * std::log10(measured), 20 * std::log10(design_gain(1000.0, 1.0, 9.0, hz, rate)), 0.2);
    }
}

// A band switched off while it plays is taken out of the path with its delay still full; switched on
// again for another item, it must not play that old sound in front of the new one (here: silence).
TEST_F(WholeChainTest, ABandSwitchedOffAndOnAgainPlaysNothingOfAnEarlierItem) {
    const int rate = 44100;
    write_pcm_wav("loud.wav", 2 * rate, 1, rate);
    ASSERT_TRUE(
        testing_support::python_write_wav(path("quiet.wav"), 1, 2, rate, Bytes(size_t(2 * rate) * 2, 0)));
    Document& doc = document();
    UserSettings s = doc.settings();
    s.equalizer[0] = EqualizerBand(1000.0, 6.0, 1.0, true);
    doc.set_settings(s);
    doc.apply_equalizers();
    doc.set_playlist(L"", items({wpath("loud.wav")}), 0, false);
    ASSERT_TRUE(doc.play_item(0));
    run(500);
    s.equalizer[0].active = false;
    doc.set_settings(s);
    doc.apply_equalizers();
    doc.stop(nullptr);
    ASSERT_TRUE(run_until_stopped(10000));

    m_backend->clear_played();
    s.equalizer[0].active = true;
    doc.set_settings(s);
    doc.apply_equalizers();
    doc.set_playlist(L"", items({wpath("quiet.wav")}), 0, false);
    ASSERT_TRUE(doc.play_item(0));
    ASSERT_TRUE(run_until_stopped(60000));
    const std::vector<int16_t> out = testing_support::to_samples(m_backend->played());
    ASSERT_EQ(out.size(), size_t(2 * rate));
    size_t sounding = 0;
    for (const int16_t v : out) {
        sounding += v != 0 ? 1 : 0;
    }
    EXPECT_EQ(sounding, 0u);
}

TEST_F(WholeChainTest, EveryStageOnKeepsTheLengthRule) {
    if (!make("ogg", "all.ogg")) {
        GTEST_SKIP() << "oggenc is not installed";
    }
    const Bytes reference = probe_decode("all.ogg");
    Document& doc = document();
    UserSettings s = doc.settings();
    s.equalizer[0] = EqualizerBand(200.0, 4.0, 1.0, true);
    s.equalizer[2] = EqualizerBand(3000.0, -6.0, 2.0, true);
    doc.set_settings(s);
    doc.apply_equalizers();
    doc.set_booster(2);
    doc.set_noise(1);
    doc.set_limiter(3);
    doc.set_speed(0.5, true);  // half speed, the pitch kept: exactly twice as long
    play_to_the_end("all.ogg");
    const size_t input_frames = reference.size() / 4;  // the bands' look-ahead adds nothing
    EXPECT_EQ(m_backend->played().size(), 2 * input_frames * 4);
}

}  // namespace
