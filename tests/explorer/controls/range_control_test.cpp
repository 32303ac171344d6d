// The range strip: where each selected row's span lies (the one-pixel minimum, the cap at the strip's
// width, a file of length 0) and what it paints over its background.
#include "explorer/controls/control_range.h"
#include "tests/skinner/controls/controls_fixture.h"

namespace {

using namespace skinner::testing;

const char* kRangeSkin = R"(skin Test
resolution 240 320
form Ranges
  point Size 240 268
  int StartPosition 4
  control Range
    point Position 0 0
    point Size 100 6
    picture Background cells 40 0 44 4 stretch
    picture Range cells 28 0 32 4 stretch
  end
end
)";

struct FixedRanges : RangeSource {
    std::vector<Range> ranges;
    std::vector<Range> selected_ranges() const override { return ranges; }
};

class RangeControlTest : public ControlsTest {
  protected:
    RangeControlTest()
        : m_properties(load_controls_skin(kRangeSkin)),
          m_form(nullptr, m_properties.get(), L"Ranges", 0, &m_owner) {}

    // Which columns of the strip show the range picture.
    std::string spans(int32_t total) {
        ControlRange strip(&m_form, L"Range", 0, m_rows, total);
        const device::PixelBuffer pixels = snapshot(strip);
        std::string out;
        for (int x = 0; x < 100; ++x) {
            out += colour_at(pixels, x, 3) == cell_colour(kProgressCell) ? '#' : '.';
            EXPECT_EQ(colour_at(pixels, x, 0), colour_at(pixels, x, 5)) << "a span fills the strip's height";
        }
        return out;
    }

    std::unique_ptr<skinner::Properties> m_properties;
    skinner::Container m_form;
    FixedRanges m_rows;
};

TEST(RangeSpan, PlacesEachRangeAlongTheWidth) {
    const struct {
        int32_t start, length, total;
        int width;
        int x, w;
    } cases[] = {
        {0, 1000, 1000, 100, 0, 100},    // the whole file: capped at the width
        {500, 250, 1000, 100, 50, 26},   // trunc(25) + 1
        {999, 1, 1000, 100, 99, 1},      // too short for a pixel: still one
        {0, 0, 1000, 100, 0, 1},         // an empty range: one pixel
        {-10, 2000, 1000, 100, 0, 100},  // out of the file: clamped
        {1500, 10, 1000, 100, 100, 0},   // past the end: nothing beyond the right edge
        {900, 500, 1000, 100, 90, 10},   // cut at the right edge
        {0, 10, 0, 100, 0, 0},           // a file of length 0: nothing
        {0, 10, 1000, 0, 0, 0},          // no width: nothing
    };
    for (const auto& c : cases) {
        const RangeSpan span = range_span({c.start, c.length}, c.total, c.width);
        EXPECT_EQ(span.x, c.x) << c.start << "+" << c.length << "/" << c.total;
        EXPECT_EQ(span.width, c.w) << c.start << "+" << c.length << "/" << c.total;
    }
}

TEST_F(RangeControlTest, PaintsTheSelectedRangesOverTheBackground) {
    EXPECT_EQ(spans(1000), std::string(100, '.')) << "no selected row: only the background";
    m_rows.ranges = {{100, 99}, {800, 50}};
    EXPECT_EQ(spans(1000), std::string(10, '.') + std::string(10, '#') + std::string(60, '.') +
                               std::string(6, '#') + std::string(14, '.'));
    EXPECT_EQ(spans(0), std::string(100, '.')) << "a file of length 0 shows only the background";
    m_rows.ranges = {{0, 1000}};
    EXPECT_EQ(spans(1000), std::string(100, '#'));
}

}  // namespace
