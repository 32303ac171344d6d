// The equalizer curve: its axes, band geometry, the press order, the drags and their limits, what a
// release reports, the paint order, and the curve's points against a recomputation in Python.
#include <cmath>
#include <sstream>

#include "app/controls/control_equalizer.h"
#include "tests/app/support/app_skin.h"
#include "tests/support/outside_tool.h"

namespace app_testing {
namespace {

using namespace skinner::testing;

// The control "eq" lies at (10, 20), 120 x 40: first cell 5, cell 10, base 20; icons 4 x 4, the handles
// of Eq1 and Eq2 2 x 4 (half-widths 2 .. 6), Eq3 without a handle.
class EqualizerTest : public AppControlsTest {
  protected:
    // The test framework builds a new fixture for each test, so every test starts with an "eq"
    // that has no bands set by another.
    EqualizerTest() : m_eq(&m_form, L"eq") {}
    ControlEqualizer m_eq;
};

TEST_F(EqualizerTest, AxesAndBandCentres) {
    // These x values count from the control's left edge. In the linear first cell, x 2 gives 20 x
    // 2 / 5 = 8. Beyond it every 10 pixels double the frequency, so x 20 gives 20 x 2^1.5 = 56.57,
    // cut to 56.
    const std::pair<int, double> columns[] = {{0, 0.0},   {2, 8.0},   {5, 20.0}, {15, 40.0},
                                              {25, 80.0}, {20, 56.0}, {-7, 0.0}};
    for (const auto& [x, f] : columns) {
        EXPECT_DOUBLE_EQ(m_eq.x_to_frequency(x), f) << x;
    }
    EXPECT_DOUBLE_EQ(m_eq.y_to_gain(0), 20.0);
    EXPECT_DOUBLE_EQ(m_eq.y_to_gain(20), 0.0);
    EXPECT_DOUBLE_EQ(m_eq.y_to_gain(40), -20.0);
    struct Band {
        double frequency, gain;
        skinner::Point centre;
    };
    // Centres include the control's corner (10, 20). For 160, log2(160 / 20) x 10 + 5 = 35, so x
    // is 45. For 10, the first cell gives 5 x 10 / 20 = 2.5, cut to 2, so x is 12.
    const Band bands[] = {
        {160, 0, {45, 40}},   // 35 pixels from the left edge, on the centre line
        {10, 0, {12, 40}},    // inside the linear first cell
        {20, 20, {15, 20}},   // the top edge
        {20, 35, {15, 20}},   // more than the range stays on the edge
        {20, -20, {15, 60}},  // the bottom edge
        {20, -99, {15, 60}},
    };
    for (const Band& b : bands) {
        m_eq.set_band(L"Eq1", b.frequency, b.gain, 0.0);
        EXPECT_EQ(m_eq.bands().back().centre(), b.centre) << b.frequency << " " << b.gain;
    }
}

TEST_F(EqualizerTest, BandsByNameWidthHalvedAndSetMovesToTheEnd) {
    m_eq.set_band(L"Eq1", 100, 3, 1.0);
    m_eq.set_band(L"Eq2", 200, -3, 0.5);
    // The band keeps half the width it is given, and get_width doubles it again. The half-width
    // runs from 2 to 6 pixels, so 0.5 gives 2 + 0.5 x 4 = 4.
    EXPECT_DOUBLE_EQ(m_eq.bands()[0].width(), 0.5);
    EXPECT_EQ(m_eq.bands()[0].half_width(), 4) << "halfway between one and three handle widths";
    EXPECT_DOUBLE_EQ(m_eq.get_width(L"Eq1"), 1.0);
    EXPECT_DOUBLE_EQ(m_eq.get_frequency(L"Eq2"), 200);
    EXPECT_DOUBLE_EQ(m_eq.get_gain(L"Eq2"), -3);
    EXPECT_DOUBLE_EQ(m_eq.get_gain(L"eq2"), 0.0) << "names are case-sensitive";
    // Setting a known name replaces its band and moves it to the end, so the count stays at two
    // and Eq2 becomes the first.
    m_eq.set_band(L"Eq1", 150, 3, 1.0);
    ASSERT_EQ(m_eq.bands().size(), 2u);
    EXPECT_EQ(m_eq.bands()[1].name(), L"Eq1");
    EXPECT_TRUE(m_eq.remove_band(L"Eq1"));
    EXPECT_FALSE(m_eq.remove_band(L"Eq1"));
    // An unknown name reads as 0, the same as a band that really holds 0.
    EXPECT_DOUBLE_EQ(m_eq.get_frequency(L"Eq1"), 0.0);
    EXPECT_DOUBLE_EQ(m_eq.get_width(L"Eq1"), 0.0);
}

TEST_F(EqualizerTest, PressTakesTheFirstBandSetAndDoubleTapsStartNoDrag) {
    // Both bands share the centre (45, 40), so only their order in the list decides which one a
    // press takes.
    m_eq.set_band(L"Eq1", 160, 0, 0.0);
    m_eq.set_band(L"Eq2", 160, 0, 0.0);
    // The second argument marks a double tap. No band becomes current, so the move and the release
    // after it change nothing and report no click.
    m_eq.on_left_down({45, 40}, true);
    EXPECT_EQ(m_eq.current_band(), -1);
    m_eq.on_mouse_move({60, 30});
    EXPECT_DOUBLE_EQ(m_eq.get_frequency(L"Eq1"), 160);
    m_eq.on_left_up({60, 30}, false);
    EXPECT_TRUE(m_owner.clicks.empty());

    m_eq.on_left_down({45, 40}, false);
    EXPECT_EQ(m_eq.current_band(), 0);
    EXPECT_EQ(m_eq.bands()[0].drag_mode(), ControlEqualizer::kCentre);
    m_eq.set_band(L"Eq1", 160, 0, 0.0);  // now the second in the list
    m_eq.on_left_down({45, 40}, false);
    EXPECT_EQ(m_eq.bands()[static_cast<size_t>(m_eq.current_band())].name(), L"Eq2");
    m_eq.on_left_down({100, 25}, false);
    EXPECT_EQ(m_eq.current_band(), -1) << "a press beside every band";
}

TEST_F(EqualizerTest, DraggingTheCentreMovesFrequencyAndGainWithinTheField) {
    m_eq.set_band(L"Eq1", 160, 0, 0.0);
    m_eq.on_left_down({45, 40}, false);
    // Mouse points are in the same coordinates as the control's corner: (35, 20) is x 25, y 0
    // inside it, which gives 80 and the top gain.
    m_eq.on_mouse_move({10 + 25, 20});
    EXPECT_DOUBLE_EQ(m_eq.get_frequency(L"Eq1"), 80);
    EXPECT_DOUBLE_EQ(m_eq.get_gain(L"Eq1"), 20);
    m_eq.on_mouse_move({-50, 200});
    EXPECT_DOUBLE_EQ(m_eq.get_frequency(L"Eq1"), 0);
    EXPECT_DOUBLE_EQ(m_eq.get_gain(L"Eq1"), -20);
    // The pointer is held at the right edge, x 120 inside the control: 20 x 2^((120 - 5) / 10) is
    // about 57926.2, cut to 57926. The y of 30 lies 10 rows below the top and gives gain 10.
    m_eq.on_mouse_move({500, 30});
    EXPECT_DOUBLE_EQ(m_eq.get_frequency(L"Eq1"), std::trunc(20 * std::exp2(11.5)));
    EXPECT_DOUBLE_EQ(m_eq.get_gain(L"Eq1"), 10);
    m_eq.on_left_up({500, 30}, false);
    ASSERT_EQ(m_owner.clicks, std::vector<std::wstring>{L"eq"}) << "the release is reported once";
    EXPECT_EQ(m_eq.bands()[0].drag_mode(), ControlEqualizer::kNone);
    EXPECT_EQ(m_eq.current_band(), 0) << "the band stays current until the next press";
}

TEST_F(EqualizerTest, SideHandlesStopAtOneAndThreeHandleWidths) {
    m_eq.set_band(L"Eq1", 160, 0, 0.0);  // half-width 2: handles centred at 43 and 47
    m_eq.on_left_down({47, 40}, false);
    ASSERT_EQ(m_eq.bands()[0].drag_mode(), ControlEqualizer::kRightHandle);
    // Two pixels outward take the half-width from 2 to 4, the middle of 2 .. 6, which reads as
    // width 1. The far moves after it stop at 6 and 2, read as 2 and 0.
    m_eq.on_mouse_move({49, 40});
    EXPECT_DOUBLE_EQ(m_eq.get_width(L"Eq1"), 1.0);
    m_eq.on_mouse_move({147, 40});
    EXPECT_DOUBLE_EQ(m_eq.get_width(L"Eq1"), 2.0);
    m_eq.on_mouse_move({-100, 40});
    EXPECT_DOUBLE_EQ(m_eq.get_width(L"Eq1"), 0.0);
    // The release ends this drag before the band is set anew for the left handle, whose direction
    // is mirrored: moving right narrows the band.
    m_eq.on_left_up({-100, 40}, false);

    m_eq.set_band(L"Eq1", 160, 0, 2.0);  // half-width 6: handles centred at 39 and 51
    m_eq.on_left_down({39, 40}, false);
    ASSERT_EQ(m_eq.bands()[0].drag_mode(), ControlEqualizer::kLeftHandle);
    m_eq.on_mouse_move({41, 40});  // inward narrows
    EXPECT_DOUBLE_EQ(m_eq.get_width(L"Eq1"), 1.0);
    m_eq.on_mouse_move({20, 40});
    EXPECT_DOUBLE_EQ(m_eq.get_width(L"Eq1"), 2.0);
}

TEST_F(EqualizerTest, SkinValuesThatWouldDivideByZeroGetUsableOnes) {
    ControlEqualizer bare(&m_form, L"eqBare");
    EXPECT_EQ(bare.frequency_base(), ControlEqualizer::kDefaultFrequencyBase);
    // Without a handle picture the handle width is 0, and so is the half-width. A bell of no width
    // reaches no column, so the curve stays flat in spite of the gain of 5, and nothing may be
    // divided by that width.
    bare.set_band(L"Eq3", 160, 5, 1.0);  // no pictures at all
    EXPECT_EQ(bare.bands()[0].half_width(), 0);
    const auto points = bare.curve_points();
    EXPECT_EQ(points.size(), 120u);
    for (const auto& p : points) {
        ASSERT_EQ(p.y, 20);
    }
}

TEST_F(EqualizerTest, PaintsGridCurveAndTheFirstBandOnTop) {
    // Both icons land on the same centre, (15, 40), so the pixel there shows which was painted
    // last. The first band in the list must win, to match the one a press would take.
    m_eq.set_band(L"Eq1", 20, 0, 0.0);
    m_eq.set_band(L"Eq2", 20, 0, 0.0);
    const auto pixels = snapshot({140, 70}, {0, 0}, {140, 70}, [&](skinner::Canvas& c) {
        m_eq.paint(c, {0, 0}, {140, 70});
    });
    EXPECT_EQ(colour_at(pixels, 25, 25), cell(kPanelCell)) << "the frame's background";
    EXPECT_EQ(colour_at(pixels, 20, 25), device::rgb(0, 255, 0)) << "a vertical grid line";
    EXPECT_EQ(colour_at(pixels, 110, 40), device::rgb(255, 0, 0)) << "the flat curve over the centre line";
    EXPECT_EQ(colour_at(pixels, 15, 40), cell(kCheckedCell)) << "Eq1's icon over Eq2's";
}

TEST_F(EqualizerTest, FillShadesBelowTheCurveInsideTheBordersOnlyWhenTheSkinGivesIt) {
    ControlEqualizer filled(&m_form, L"eqFilled");
    for (ControlEqualizer* eq : {&m_eq, &filled}) {
        // The band's icon sits at x 15, so the probes at x 110 see only the curve, the fill and
        // the background.
        eq->set_band(L"Eq1", 20, 0, 0.0);  // flat: the curve runs along y 40
    }
    const auto shaded = snapshot({140, 70}, {0, 0}, {140, 70}, [&](skinner::Canvas& c) {
        filled.paint(c, {0, 0}, {140, 70});
    });
    const device::Colour yellow = device::rgb(255, 255, 0);
    EXPECT_EQ(colour_at(shaded, 110, 40), device::rgb(255, 0, 0)) << "the curve over the fill";
    EXPECT_EQ(colour_at(shaded, 110, 50), yellow) << "below the curve";
    // The control ends at y 60 and its bottom border covers rows 58 and 59, so 57 is the last row
    // the fill may reach. On the left, columns 10 and 11 are border.
    EXPECT_EQ(colour_at(shaded, 110, 57), yellow) << "the last row inside the bottom border";
    EXPECT_NE(colour_at(shaded, 110, 58), yellow) << "the bottom border";
    EXPECT_NE(colour_at(shaded, 110, 30), yellow) << "above the curve";
    EXPECT_NE(colour_at(shaded, 11, 50), yellow) << "the left border";
    const auto plain = snapshot({140, 70}, {0, 0}, {140, 70}, [&](skinner::Canvas& c) {
        m_eq.paint(c, {0, 0}, {140, 70});
    });
    EXPECT_EQ(colour_at(plain, 25, 50), cell(kPanelCell)) << "no Fill, no shade";
}

// The curve recomputed from the same inputs by an independent script.
const char* kCurveScript = R"(
import math, sys
X, Y, W, H, fcw, cw, base = 10, 20, 120, 40, 5, 10, 20
bands = [tuple(map(float, b.split(','))) for b in sys.argv[1:]]
def trunc(v): return int(v)
bells = []
for f, g, width, handle in bands:
    xo = trunc(fcw * f / base) if f < base else trunc(math.log2(f / base) * cw + fcw)
    yo = trunc(H * max(-1.0, min(1.0, g / 20.0)) * 0.5)
    cx, cy = X + xo, Y + H // 2 - yo
    lo, hi = handle, 3 * handle
    half = trunc(max(0.0, min(1.0, width * 0.5)) * (hi - lo) + lo)
    bells.append((cx, ((cy - Y) - H * 0.5) / (H * 0.5), half + handle))
out = []
for x in range(X, X + W):
    s = 0.0
    for cx, v, F in bells:
        d = x - cx
        if abs(d) < F:
            s += (math.cos(d / F * 3.1415) + 1.0) * v * (H * 0.5) * 0.5
    r = trunc(s - 0.5) if s < 0 else trunc(s + 0.5)
    out.append('%d,%d' % (x, Y + H // 2 + r))
print(' '.join(out))
)";

TEST_F(EqualizerTest, CurvePointsEqualAnIndependentRecomputation) {
    TLX_REQUIRE_TOOL("python3");
    struct Case {
        std::vector<std::tuple<const wchar_t*, double, double, double>> bands;  // name, f, gain, width
    };
    // In the first case Eq1 has its centre at (45, 28) and a half-width of 4. Adding the handle
    // width of 2, its bell reaches less than 6 pixels to each side and peaks at y 28, 12 above the
    // centre line. The third case tests the cuts to whole pixels: x 2.5 becomes 2, a rise of 7.5
    // becomes 7 and a half-width of 2.6 becomes 2.
    const Case cases[] = {
        {{{L"Eq1", 160, 12, 1.0}, {L"Eq2", 300, -8, 0.4}}},  // overlapping bells add up
        {{{L"Eq1", 40, 20, 2.0}, {L"Eq2", 2000, -20, 0.0}}},
        {{{L"Eq1", 10, 7.5, 0.3}}},
        {{{L"Eq2", 100, 0, 1.0}}},  // on the centre line: flat
    };
    for (const Case& c : cases) {
        ControlEqualizer& eq = m_eq;
        // All cases share one control, so both names are cleared first; a band left from the case
        // before would bend the curve while the script knew nothing of it.
        eq.remove_band(L"Eq1");
        eq.remove_band(L"Eq2");
        std::vector<std::string> argv = {"python3", "-c", kCurveScript};
        for (const auto& [name, f, g, w] : c.bands) {
            eq.set_band(name, f, g, w);
            std::ostringstream arg;
            // Seventeen digits carry a double through text unchanged, so both sides compute from
            // exactly the same inputs.
            arg.precision(17);
            // The last number is the handle width in pixels, which the script can't read from the
            // skin. It is 2 for Eq1 and Eq2, so a band with another handle would need its own
            // value here.
            arg << f << "," << g << "," << w << "," << 2;
            argv.push_back(arg.str());
        }
        std::ostringstream ours;
        bool first = true;
        for (const auto& p : eq.curve_points()) {
            ours << (first ? "" : " ") << p.x << "," << p.y;
            first = false;
        }
        const auto result = testing_support::run_tool(argv);
        // Checked before the texts are compared, so that a script that fails to run is not
        // mistaken for a wrong curve.
        ASSERT_EQ(result.exit_code, 0);
        std::string theirs = result.output;
        // Python's print ends the line, while our text has no line end; both kinds of line end are
        // cut before the comparison.
        while (!theirs.empty() && (theirs.back() == '\n' || theirs.back() == '\r')) {
            theirs.pop_back();
        }
        EXPECT_EQ(ours.str(), theirs);
    }
}

}  // namespace
}  // namespace app_testing
