// Progress bars and sliders in their four orientations: the filled part and the thumb, the value under
// the pen, clamping and notifications, and the drawing at scales 1 and 2 (with the LCD's glyph strip).
#include "skinner/controls/control_progress.h"

#include <string>
#include <tuple>

#include "skinner/controls/control_lcd.h"
#include "tests/skinner/controls/controls_fixture.h"

namespace skinner::testing {
namespace {

// The members are built in the order declared and destroyed in reverse. The form holds pointers to
// the recorder and the properties, so it must stay declared after both.
class ProgressTest : public ControlsTest {
  protected:
    ProgressTest() : m_properties(skin()), m_form(nullptr, m_properties.get(), L"Bars", 0, &m_values) {}
    ValueRecorder m_values;
    std::unique_ptr<Properties> m_properties;
    Container m_form;
};

// The thumb is 4 long on a bar of 40, which leaves 36 to travel, and a quarter of that is 9. bar0
// and bar3 count from the start: the fill is 9 long and the thumb begins at 9. bar1 and bar2 count
// from the far end, so fill and thumb both begin at 36 - 9 = 27.
TEST_F(ProgressTest, FilledPartAndThumbPerOrientation) {
    struct Case {
        const wchar_t* id;  // 40 x 8 or 8 x 40, track size 4, at 0.25
        Point fill_origin, fill_size, track_origin, track_size;
    };
    const Case cases[] = {
        {L"bar0", {0, 0}, {8, 9}, {0, 9}, {8, 4}},
        {L"bar1", {27, 0}, {9, 8}, {27, 0}, {4, 8}},
        {L"bar2", {0, 27}, {8, 9}, {0, 27}, {8, 4}},
        {L"bar3", {0, 0}, {9, 8}, {9, 0}, {4, 8}},
    };
    for (const Case& c : cases) {
        ControlProgress bar(&m_form, c.id);
        Point origin;
        Point size;
        bar.get_progress_rect(0.25, bar.get_orientation(), origin, size);
        EXPECT_EQ(origin, c.fill_origin) << bar.get_id();
        EXPECT_EQ(size, c.fill_size) << bar.get_id();
        bar.get_track_rect(0.25, bar.get_orientation(), origin, size);
        EXPECT_EQ(origin, c.track_origin) << bar.get_id();
        EXPECT_EQ(size, c.track_size) << bar.get_id();
        // At the full value the thumb starts at 36 at most and ends exactly at 40.
        bar.get_track_rect(1.0, bar.get_orientation(), origin, size);
        EXPECT_TRUE(origin.x + size.x <= 40 && origin.y + size.y <= 40) << "the thumb stays inside";
    }
}

// The pen is taken as the middle of the thumb, so half its length, 2, comes off before dividing by
// the travel of 36. On bar3 a pen at 11 gives 9 / 36 = 0.25. Pens beyond the ends are clamped to 0
// or 1, and bar1 and bar2 run the other way, so 38 gives 0 there.
TEST_F(ProgressTest, ValueUnderThePenGrabsTheThumbByItsMiddle) {
    struct Case {
        const wchar_t* id;
        Point pen;
        double value;
    };
    const Case cases[] = {
        {L"bar3", {20, 4}, 0.5}, {L"bar3", {-5, 4}, 0.0}, {L"bar3", {100, 4}, 1.0}, {L"bar3", {11, 4}, 0.25},
        {L"bar1", {20, 4}, 0.5}, {L"bar1", {38, 4}, 0.0}, {L"bar1", {2, 4}, 1.0},   {L"bar0", {4, 20}, 0.5},
        {L"bar0", {4, 2}, 0.0},  {L"bar2", {4, 20}, 0.5}, {L"bar2", {4, 2}, 1.0},   {L"bar2", {4, 38}, 0.0},
    };
    for (const Case& c : cases) {
        ControlProgress bar(&m_form, c.id);
        EXPECT_DOUBLE_EQ(bar.position_from_point(c.pen), c.value)
            << bar.get_id() << " " << c.pen.x << "," << c.pen.y;
    }
}

TEST_F(ProgressTest, SetPositionClampsAndReportsOnlyChanges) {
    ControlProgress bar(&m_form, L"bar3");
    bar.set_position(1.7);
    EXPECT_EQ(bar.get_position_value(), 1.0);
    bar.set_position(1.0);
    bar.set_position(-0.2);
    EXPECT_EQ(bar.get_position_value(), 0.0);
    // 1.7 is clamped to 1 and reported, setting 1 again is not, and -0.2 is clamped to 0 and
    // reported. The count is read before the range calls below, which change the value too.
    EXPECT_EQ(m_values.positions_set, 2);
    // (15 - 10) / (30 - 10) = 0.25.
    bar.set_position_in_range(10, 30, 15);
    EXPECT_DOUBLE_EQ(bar.get_position_value(), 0.25);
    // An empty range would divide by zero, and is expected to give 0.
    bar.set_position_in_range(10, 10, 15);
    EXPECT_EQ(bar.get_position_value(), 0.0);
    // A reversed range gives 0 as well; the plain formula would give -3 / -5 = 0.6.
    bar.set_position_in_range(10, 5, 7);
    EXPECT_EQ(bar.get_position_value(), 0.0);
}

// The bar reports where the pen is but doesn't move itself. The recorder here never sets the
// value, so it stays 0 through the whole drag.
TEST_F(ProgressTest, DraggingReportsValuesButOnlyTheListenerMovesTheBar) {
    ControlProgress bar(&m_form, L"bar3");
    m_form.on_left_down({20, 4}, false);
    m_form.on_mouse_move({11, 4});
    m_form.on_left_up({11, 4}, false);
    m_form.on_mouse_move({30, 4});  // no longer dragging
    // The press reports 0.5 and the move 0.25. The release at the same place adds nothing, and
    // neither does the move after it.
    EXPECT_EQ(m_values.dragged, (std::vector<double>{0.5, 0.25}));
    EXPECT_EQ(bar.get_position_value(), 0.0);
    // This press must not start a drag, so the move that follows leaves the list at two values.
    m_form.on_left_down({20, 4}, true);  // the second tap of a double tap
    m_form.on_mouse_move({25, 4});
    EXPECT_EQ(m_values.dragged.size(), 2u);
    EXPECT_FALSE(bar.is_dragging());
}

TEST_F(ProgressTest, BarsAndGlyphsAtBothScales) {
    for (int scale : {1, 2}) {
        auto properties = skin(scale);
        Container form(nullptr, properties.get(), L"Bars", 0, &m_values);
        std::vector<device::PixelBuffer> parts;
        for (const wchar_t* id : {L"bar0", L"bar1", L"bar2", L"bar3"}) {
            ControlProgress bar(&form, id);
            bar.set_position(0.25);
            parts.push_back(snapshot(bar));
        }
        ControlProgress disabled(&form, L"bar3");
        disabled.set_position(0.5);
        disabled.set_enabled(false);
        parts.push_back(snapshot(disabled));
        // At 0.5 the thumb starts at 18 of its 36 units of travel, and 2 more reach its middle.
        // The height of 4 is the middle of the 8 high bar.
        const Point track = {2 * scale + 18 * scale, 4 * scale};  // the thumb of the disabled bar at 0.5
        // The sample must be taken before the LCD is appended, while the disabled bar is still the
        // last part.
        EXPECT_EQ(colour_at(parts.back(), track.x, track.y), cell_colour(kTrackDisabledCell));
        ControlLCD lcd(&form, L"lcd");
        parts.push_back(snapshot(lcd));
        testing_support::expect_golden(
            side_by_side(parts), "tests/skinner/controls/golden/bars_x" + std::to_string(scale) + ".png");
    }
}

TEST_F(ProgressTest, LcdGlyphsCloseUpAndAlignRight) {
    ControlLCD lcd(&m_form, L"lcd");
    // Four digits of 4 and a colon of 2 make 18, with no gaps between the glyphs.
    EXPECT_EQ(lcd.get_text_extent(), (Point{18, 7}));
    const auto shown = snapshot(lcd);
    // In a box 40 wide the right-aligned text covers columns 22 to 39, so 39 is its last column
    // and 21 the first one outside it.
    EXPECT_EQ(colour_at(shown, 39, 3), device::colour_from_pixel(0xFFFF40) & 0xFFFFFF)
        << "touches the right edge";
    EXPECT_EQ(colour_at(shown, 21, 3), device::colour_from_pixel(0xFFFFFF) & 0xFFFFFF)
        << "white: left of the text";
    // Two digits of 4 make 8; the slash adds no width.
    EXPECT_EQ(lcd.get_line_extent(L"1/2"), (Point{8, 7})) << "no room for a character without a glyph";
    lcd.set_text(L"12\n");
    // A newline at the end opens a second, empty line, yet the extent below stays one line high.
    // The preferred size is that of the box and doesn't follow the text.
    EXPECT_EQ(lcd.get_lines(), (std::vector<std::wstring>{L"12", L""}));
    EXPECT_EQ(lcd.get_text_extent(), (Point{8, 7}));
    EXPECT_EQ(lcd.get_preferred_size(), (Point{40, 10}));
}

// A form of LCDs that differ only in their alignment, with the fixture's glyph strip, in a box that is
// not at the container's origin.
std::string aligned_lcds_skin() {
    // Writes one control for each alignment and puts the alignment into its id, which the test
    // uses to find it again, as in lcdCENTER.
    std::string text = "skin Test\nresolution 240 320\nform Lcds\n  point Size 240 268\n";
    for (const char* alignment : {"LEFT", "CENTER", "RIGHT"}) {
        text += std::string("  control lcd") + alignment +
                "\n    point Position 6 0\n    point Size 40 14\n" + "    string HAlignment " + alignment +
                "\n";
        // Each box gives left, top, right and bottom in the glyph strip, so the digits are 4 wide,
        // the colon 2, and all are 7 high.
        const char* const glyphs[][2] = {{"1", "0 0 4 7"},
                                         {"2", "4 0 8 7"},
                                         {"3", "8 0 12 7"},
                                         {"4", "12 0 16 7"},
                                         {"Colon", "16 0 18 7"}};
        for (const auto& [name, box] : glyphs) {
            text += std::string("    picture Symbol") + name + " glyphs " + box + "\n";
        }
        text += "  end\n";
    }
    return text + "end\n";
}

// Each line on its own: at the left edge, centred in the box, or against its right edge.
TEST_F(ProgressTest, LcdLinesAlignLeftCentredOrRight) {
    Properties properties(load_test_skin(aligned_lcds_skin(), {240, 320}, {240, 268}, {"glyphs"}));
    Container form(nullptr, &properties, L"Lcds", 0, &m_values);
    struct Case {
        const wchar_t* id;
        int first_line_x;   // "12:34", 18 wide, in a box 40 wide
        int second_line_x;  // "12", 8 wide
    };
    // Left is 0. Centred is half of what the line leaves free: (40 - 18) / 2 = 11 and (40 - 8) / 2
    // = 16. Right is all of it: 22 and 32. These count from the box's own edge, not from the
    // container's, where the box stands at 6.
    const Case cases[] = {{L"lcdLEFT", 0, 0}, {L"lcdCENTER", 11, 16}, {L"lcdRIGHT", 22, 32}};
    // The mask keeps the low three bytes, the form in which the sampled colours are compared.
    const device::Colour white = device::colour_from_pixel(0xFFFFFF) & 0xFFFFFF;
    const device::Colour edge = device::colour_from_pixel(0x101010) & 0xFFFFFF;  // each glyph's first column
    for (const Case& c : cases) {
        ControlLCD lcd(&form, c.id);
        lcd.set_text(L"12:34\n12");
        const auto shown = snapshot(lcd);
        // Lines are 7 high, so 3 is the middle row of the first one and 7 + 3 = 10 that of the
        // second.
        for (const auto& [x, width, y] :
             {std::tuple{c.first_line_x, 18, 3}, std::tuple{c.second_line_x, 8, 10}}) {
            SCOPED_TRACE(::testing::Message() << lcd.get_id() << " line at y " << y);
            EXPECT_EQ(colour_at(shown, x, y), edge);
            // A line that starts at 0 has no pixel to its left, so there is nothing to sample.
            if (x > 0) {
                EXPECT_EQ(colour_at(shown, x - 1, y), white) << "nothing left of the line";
            }
            // The two lines end in different digits, so this asks only for something other than
            // the background.
            EXPECT_NE(colour_at(shown, x + width - 1, y), white) << "the line's last column";
            // A right-aligned line ends at 40, the edge of the snapshot, and the column after it
            // doesn't exist.
            if (x + width < 40) {
                EXPECT_EQ(colour_at(shown, x + width, y), white) << "nothing right of the line";
            }
        }
    }
}

}  // namespace
}  // namespace skinner::testing
