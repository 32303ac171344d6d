// Frames: the wrap table (line feeds, the backslash-n token, words wider than the box), and the
// ellipsis and vertical centring in pixels with the box test face (every character 6 x 13 pixels).
#include "skinner/controls/control_frame.h"

#include "tests/skinner/controls/controls_fixture.h"

namespace skinner::testing {
namespace {

TEST(FrameWrap, LinesFollowBlanksLineFeedsAndTheToken) {
    const std::function<int(std::wstring_view)> six = [](std::wstring_view s) {
        return static_cast<int>(s.size()) * 6;
    };
    struct Case {
        const wchar_t* text;
        int width;
        std::vector<std::wstring> lines;
    };
    const Case cases[] = {
        {L"aaa bbb ccc", 18, {L"aaa", L"bbb", L"ccc"}},
        {L"aa bb", 30, {L"aa bb"}},
        {L"abcdefghij", 18, {L"abcdefghij"}},            // too wide, but whole and alone
        {L"xx abcdefghij", 18, {L"xx", L"abcdefghij"}},  // no empty line, nothing lost in front
        {L"one\\ntwo", 60, {L"one", L"two"}},            // the token breaks the line
        {L"a\\n\\nb", 60, {L"a", L"", L"b"}},            // two tokens: an empty line between
        {L"ab\n", 60, {L"ab", L""}},                     // a final line feed: an empty last line
        {L"", 60, {L""}},
        {L"aaa bbb\\nccc", 18, {L"aaa", L"bbb", L"ccc"}},  // the words before a token are kept
        {L"aaa bbb\nccc", 18, {L"aaa", L"bbb", L"ccc"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(wrap_frame_text(c.text, c.width, six), c.lines)
            << "\"" << std::string(c.text, c.text + wcslen(c.text)) << "\"";
    }
}

class FrameTest : public ControlsTest {
  protected:
    FrameTest() : m_properties(skin()), m_form(nullptr, m_properties.get(), L"Frames", 0, &m_owner) {}
    std::unique_ptr<Properties> m_properties;
    Container m_form;
};

// The first and last row holding a pixel of the colour, -1 when none.
struct Rows {
    int first = -1;
    int last = -1;
};
Rows rows_of(const device::PixelBuffer& p, device::Colour colour) {
    int first = -1;
    int last = -1;
    for (int y = 0; y < p.height(); ++y)
        for (int x = 0; x < p.width(); ++x)
            if (colour_at(p, x, y) == colour) {
                first = first < 0 ? y : first;
                last = y;
            }
    return Rows{first, last};
}

TEST_F(FrameTest, TheTokenBreaksOnlyWithWrap) {
    ControlFrame plain(&m_form, L"plain");
    ControlFrame wrapped(&m_form, L"wrapped");
    EXPECT_EQ(plain.get_lines(), std::vector<std::wstring>{L"one\\ntwo"});
    EXPECT_EQ(wrapped.get_lines(), (std::vector<std::wstring>{L"one", L"two"}));
    EXPECT_FALSE(plain.hit_test({1, 1}));
    EXPECT_FALSE(plain.get_want_focus());
}

TEST_F(FrameTest, VerticalCentringGrowsTheBoxByTheSmallerBorder) {
    ControlFrame top(&m_form, L"top");
    ControlFrame middle(&m_form, L"middle");
    const auto t = rows_of(snapshot(top), device::rgb(0, 0, 160));
    const auto m = rows_of(snapshot(middle), device::rgb(0, 0, 160));
    ASSERT_GE(t.first, 0);
    ASSERT_GE(m.first, 0);
    EXPECT_EQ(t.last - t.first, m.last - m.first);
    // TOP starts at BorderMin (2); VCENTER centres 13 rows in the 24 - 2 - 4 + 2 * 2 = 22 rows from 0.
    EXPECT_EQ(m.first - t.first, (22 - 13) / 2 - 2);
}

TEST_F(FrameTest, EllipsisCutsOneLineAndMarksLinesThatDoNotFit) {
    ControlFrame cut(&m_form, L"cut");
    ControlFrame lines(&m_form, L"lines");
    // 40 pixels fit six characters: "aa bb" (30) and "cc dd" make two lines; with AutoSize the extent
    // is the widest line and both heights, and the frame itself keeps its size.
    EXPECT_EQ(lines.get_lines(), (std::vector<std::wstring>{L"aa bb", L"cc dd"}));
    EXPECT_EQ(lines.get_text_extent().x, 30);
    EXPECT_EQ(lines.get_size(), (Point{40, 30}));
    EXPECT_EQ(lines.get_preferred_size().y, std::max(30, lines.get_text_extent().y));
    lines.set_text(L"aa bb cc dd ee ff");  // three lines of 13 rows in 30: the third is an ellipsis
    const auto shown = snapshot(lines);
    const auto green = rows_of(shown, device::rgb(0, 120, 0));
    EXPECT_GT(green.last, 25) << "a lone ellipsis below the second line, at the bottom of the text box";
    testing_support::expect_golden(side_by_side({snapshot(cut), shown}),
                                   "tests/skinner/controls/golden/frames.png");
}

TEST_F(FrameTest, AWrappingFrameBreaksItsLinesAgainAtANewWidth) {
    // A template frame is read before its container gives it its place: its lines follow the width.
    ControlFrame lines(&m_form, L"lines");
    lines.set_rect({0, 0}, {90, 30});
    EXPECT_EQ(lines.get_lines(), std::vector<std::wstring>{L"aa bb cc dd"});
    lines.set_rect({0, 0}, {40, 30});
    EXPECT_EQ(lines.get_lines(), (std::vector<std::wstring>{L"aa bb", L"cc dd"}));
    lines.set_rect({10, 10}, {40, 30});
    EXPECT_EQ(lines.get_lines().size(), 2u);
}

}  // namespace
}  // namespace skinner::testing
