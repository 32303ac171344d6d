// The equalizer panel: what it shows from the settings, that switching a band off and on keeps its shape
// in the settings file, that a dragged band is saved as the curve reports it, and that dragging a band's
// gain changes the sound of white noise in that band (measured with numpy).
#include <random>

#include "app/panels/panel_equalizer.h"
#include "tests/app/panels/panels_fixture.h"

namespace app_testing {
namespace {

// Compares three views of the same equalizer bands: the curve, the switches and the settings file.
// Index 0 to 2 in the settings and in band_switch corresponds to "Eq1" to "Eq3" on the curve.
// Tests that need particular bands store them with set_bands before they build the panel, then
// click switches or drag a band's centre and read the other views. The last test plays noise
// through a dragged band and has a numpy script measure how the energy changed.
class PanelEqualizerTest : public PanelsTest {
  protected:
    // Works on a copy of all the settings and stores it whole, so everything but the bands stays
    // as it was.
    void set_bands(const std::array<EqualizerBand, 3>& bands) {
        UserSettings s = document().settings();
        s.equalizer = bands;
        document().set_settings(s);
    }
    // Presses the band's centre, moves the pen to `to` and lifts it there.
    static void drag_centre(ControlEqualizer& curve, const std::wstring& name, skinner::Point to) {
        // The name has to belong to a band that is switched on, since the curve holds no others.
        // Without a match nothing is pressed, and the move and the lift go out alone.
        for (const auto& band : curve.bands()) {
            if (band.name() == name) {
                curve.on_left_down(band.centre(), false);
            }
        }
        curve.on_mouse_move(to);
        curve.on_left_up(to, false);
    }
};

TEST_F(PanelEqualizerTest, AllBandsOffGiveAnEmptyCurveAndThreeUncheckedSwitches) {
    PanelEqualizer panel(m_main.get(), L"PanelEqualizer");
    EXPECT_TRUE(panel.curve().bands().empty());
    for (int n = 0; n < 3; ++n) {
        EXPECT_FALSE(panel.band_switch(n).is_checked()) << n;
    }
}

TEST_F(PanelEqualizerTest, ShowsTheActiveBandsOfTheSettings) {
    set_bands({EqualizerBand(200, 3, 0.5, true), EqualizerBand(400, -6, 1.0, false),
               EqualizerBand(800, 9, 2.0, true)});
    PanelEqualizer panel(m_main.get(), L"PanelEqualizer");
    // The middle band is the one switched off, so finding 800 Hz's gain and width under "Eq3"
    // shows that names follow the place in the settings and not the place among the active bands.
    ASSERT_EQ(panel.curve().bands().size(), 2u);
    EXPECT_DOUBLE_EQ(panel.curve().get_frequency(L"Eq1"), 200);
    EXPECT_DOUBLE_EQ(panel.curve().get_gain(L"Eq3"), 9);
    EXPECT_DOUBLE_EQ(panel.curve().get_width(L"Eq3"), 2.0);
    // A band that is not on the curve answers 0 for its frequency, which the tests here use as the
    // sign that it is off.
    EXPECT_DOUBLE_EQ(panel.curve().get_frequency(L"Eq2"), 0.0);
    EXPECT_TRUE(panel.band_switch(0).is_checked());
    EXPECT_FALSE(panel.band_switch(1).is_checked());
    EXPECT_TRUE(panel.band_switch(2).is_checked());
}

TEST_F(PanelEqualizerTest, SwitchingABandOffAndOnKeepsItsShapeInTheSettingsFile) {
    set_bands({EqualizerBand(200, 3, 0.5, true), EqualizerBand(400, -6, 1.5, true),
               EqualizerBand(800, 9, 2.0, false)});
    PanelEqualizer panel(m_main.get(), L"PanelEqualizer");
    panel.band_switch(1).click(skinner::ButtonEvent{});
    EXPECT_FALSE(panel.band_switch(1).is_checked());
    EXPECT_DOUBLE_EQ(panel.curve().get_frequency(L"Eq2"), 0.0) << "gone from the curve";
    // Only the active flag may change. If 400, -6 and 1.5 were lost here, switching the band on
    // again could not bring its shape back.
    EXPECT_EQ(saved_settings().equalizer[1], EqualizerBand(400, -6, 1.5, false));
    // The neighbours keep their own states, one on and one off, so a click that wrote to the wrong
    // index would be noticed.
    EXPECT_EQ(saved_settings().equalizer[0], EqualizerBand(200, 3, 0.5, true));
    EXPECT_FALSE(saved_settings().equalizer[2].active);

    panel.band_switch(1).click(skinner::ButtonEvent{});
    EXPECT_DOUBLE_EQ(panel.curve().get_frequency(L"Eq2"), 400);
    EXPECT_DOUBLE_EQ(panel.curve().get_gain(L"Eq2"), -6);
    EXPECT_DOUBLE_EQ(panel.curve().get_width(L"Eq2"), 1.5);
    EXPECT_EQ(saved_settings().equalizer[1], EqualizerBand(400, -6, 1.5, true));
}

TEST_F(PanelEqualizerTest, ADraggedBandIsSavedAsTheCurveReportsIt) {
    set_bands({EqualizerBand(200, 0, 0.0, true), EqualizerBand(400, 0, 0.0, false),
               EqualizerBand(800, 0, 0.0, false)});
    // Held by pointer so that it can be destroyed before the second panel is built. The reference
    // to its curve ends with it, which is why frequency and gain are copied into locals.
    auto panel = std::make_unique<PanelEqualizer>(m_main.get(), L"PanelEqualizer");
    ControlEqualizer& curve = panel->curve();
    const skinner::Point p = curve.get_position();
    // The target is 120 to the right of the curve's left edge and only 10 below its top. High on
    // the curve means a high gain.
    drag_centre(curve, L"Eq1", {p.x + 120, p.y + 10});
    const double frequency = curve.get_frequency(L"Eq1");
    const double gain = curve.get_gain(L"Eq1");
    // The band started at 200 Hz and 0 dB, so a drag that moved nothing fails both limits.
    EXPECT_GT(frequency, 500.0);
    EXPECT_GT(gain, 10.0);
    const EqualizerBand saved = saved_settings().equalizer[0];
    EXPECT_TRUE(saved.active);
    EXPECT_NEAR(saved.frequency, frequency, 1e-6);  // the file keeps six decimals
    EXPECT_NEAR(saved.amplitude, gain, 1e-6);
    // The next start shows the same curve.
    panel.reset();
    PanelEqualizer again(m_main.get(), L"PanelEqualizer");
    EXPECT_NEAR(again.curve().get_frequency(L"Eq1"), frequency, 1e-6);
    EXPECT_NEAR(again.curve().get_gain(L"Eq1"), gain, 1e-6);
}

// The energy of the played sound between two frequencies over that of the noise, in dB.
const char* kBandGainScript = R"(
import sys, wave, numpy as np
def samples(p):
    w = wave.open(p)
    return np.frombuffer(w.readframes(w.getnframes()), dtype='<i2').astype(float)
x, y = samples(sys.argv[1]), samples(sys.argv[2])
skip = int(sys.argv[3])
y = y[skip:skip + len(x)]
n = min(len(x), len(y))
f = np.fft.rfftfreq(n, 1.0 / 44100)
X, Y = np.abs(np.fft.rfft(x[:n])) ** 2, np.abs(np.fft.rfft(y[:n])) ** 2
for lo, hi in zip(sys.argv[4::2], sys.argv[5::2]):
    m = (f >= float(lo)) & (f < float(hi))
    print('%.3f' % (10 * np.log10(Y[m].sum() / X[m].sum())))
)";

TEST_F(PanelEqualizerTest, DraggingABandsGainIsAudibleInThatBandOnly) {
    TLX_REQUIRE_NUMPY();
    const int rate = 44100;
    // The fixed seed repeats the noise from run to run, so the limits below are not tried on a new
    // signal each time. Peaks of 6000 lie about 14.7 dB under the 16-bit maximum of 32767, which
    // leaves room for the boosted band.
    std::mt19937 random(7);
    std::uniform_int_distribution<int> noise(-6000, 6000);
    std::vector<int16_t> samples(static_cast<size_t>(rate));
    for (int16_t& s : samples) {
        s = static_cast<int16_t>(noise(random));
    }
    ASSERT_TRUE(
        testing_support::python_write_wav(path("noise.wav"), 1, 2, rate, testing_support::to_bytes(samples)));

    // The band as a fresh settings file has it (width 0), switched on and dragged up at the same place.
    PanelEqualizer panel(m_main.get(), L"PanelEqualizer");
    // Has to come before bands().front(): with all bands off the curve's list is empty and has no
    // first element.
    panel.band_switch(0).click(skinner::ButtonEvent{});
    ControlEqualizer& curve = panel.curve();
    const skinner::Point centre = curve.bands().front().centre();
    // Keeping x leaves the frequency where it was. An eighth of the height below the top edge is
    // far enough up for a gain above 12 dB.
    drag_centre(curve, L"Eq1", {centre.x, curve.get_position().y + curve.get_size().y / 8});
    const double frequency = curve.get_frequency(L"Eq1");
    ASSERT_GT(curve.get_gain(L"Eq1"), 12.0);
    ASSERT_EQ(curve.get_width(L"Eq1"), 0.0);

    Document& doc = document();
    doc.set_playlist(L"", items({wpath("noise.wav")}), 0, false);
    ASSERT_TRUE(doc.play_item(0));
    // The recording of what was played is complete only once playing has stopped, so this comes
    // before played() is written out.
    ASSERT_TRUE(run_until_stopped(20000));
    ASSERT_TRUE(testing_support::python_write_wav(path("out.wav"), 1, 2, rate, m_backend->played()));
    // The script drops the first 4410 samples of the output, a tenth of a second, and then takes
    // pairs of limits. The first pair lies 1 % either side of the band, for instance 198 to 202 Hz
    // for one at 200 Hz; the second is a range meant to be unaffected.
    const auto result = testing_support::run_tool(
        {testing_support::numpy_python(), "-c", kBandGainScript, path("noise.wav"), path("out.wav"),
         std::to_string(rate / 10), std::to_string(frequency * 0.99), std::to_string(frequency * 1.01),
         "3000", "6000"});
    ASSERT_EQ(result.exit_code, 0);
    double in_band = 0;
    double far_away = 0;
    ASSERT_EQ(std::sscanf(result.output.c_str(), "%lf %lf", &in_band, &far_away), 2) << result.output;
    // 6 dB is about four times the energy. The limit is below the 12 dB asked of the centre
    // because the whole range is summed.
    EXPECT_GT(in_band, 6.0) << "around " << frequency << " Hz";
    // Half a dB allows the far range about 12 % more energy, so a gain applied to the whole sound
    // would fail.
    EXPECT_NEAR(far_away, 0.0, 0.5);
}

}  // namespace
}  // namespace app_testing
