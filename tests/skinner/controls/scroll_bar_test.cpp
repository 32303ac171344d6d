// Scroll bars and the auto-scroll panel: the layout of the five parts on both axes, clamping of the
// position, dragging the track, the repeat of a held button on the manual clock, and the view layout
// with both bars, one bar and bars of no width.
#include "skinner/controls/control_scroll_bar.h"

#include "skinner/controls/control_panel_auto_scroll.h"
#include "skinner/forms/message_loop.h"
#include "tests/skinner/controls/controls_fixture.h"

namespace skinner::testing {
namespace {

using Part = ControlScrollBar::Part;

class ScrollBarTest : public ControlsTest {
  protected:
    ScrollBarTest() : m_properties(skin()), m_form(nullptr, m_properties.get(), L"Bars", 0, &m_values) {}
    ValueRecorder m_values;
    std::unique_ptr<Properties> m_properties;
    Container m_form;
};

struct Box {
    Point origin, size;
    bool operator==(const Box&) const = default;
};
Box box_of(Control& c) {
    return {c.get_position(), c.get_size()};
}
Box swap(Box b) {
    return {{b.origin.y, b.origin.x}, {b.size.y, b.size.x}};
}

TEST_F(ScrollBarTest, PartsFollowThePositionOnEitherAxis) {
    // Range 0..10, page 4, 10-pixel end buttons, a track whose picture keeps 4 pixels: 76 of travel.
    struct Case {
        int position;
        Box low, track, high;
    };
    const Case cases[] = {
        {0, {{0, 10}, {10, 0}}, {{0, 10}, {10, 35}}, {{0, 45}, {10, 45}}},
        {3, {{0, 10}, {10, 22}}, {{0, 32}, {10, 36}}, {{0, 68}, {10, 22}}},
        {6, {{0, 10}, {10, 45}}, {{0, 55}, {10, 35}}, {{0, 90}, {10, 0}}},
    };
    for (bool vertical : {true, false}) {
        ControlScrollBar bar(&m_form, vertical ? L"ScrollV" : L"ScrollH");
        EXPECT_EQ(bar.is_vertical(), vertical);
        bar.set_rect({0, 0}, vertical ? Point{10, 100} : Point{100, 10});
        for (const Case& c : cases) {
            bar.set_position(c.position);
            const auto axis = [&](Box b) { return vertical ? b : swap(b); };
            EXPECT_EQ(box_of(bar.part(Part::MinButton)), axis({{0, 0}, {10, 10}}));
            EXPECT_EQ(box_of(bar.part(Part::MaxButton)), axis({{0, 90}, {10, 10}}));
            EXPECT_EQ(box_of(bar.part(Part::LowPage)), axis(c.low)) << c.position << " vertical " << vertical;
            EXPECT_EQ(box_of(bar.part(Part::Track)), axis(c.track)) << c.position << " vertical " << vertical;
            EXPECT_EQ(box_of(bar.part(Part::HighPage)), axis(c.high))
                << c.position << " vertical " << vertical;
        }
    }
}

TEST_F(ScrollBarTest, PositionStaysWithinTheRangeLessThePage) {
    ControlScrollBar bar(&m_form, L"ScrollV");
    bar.set_rect({0, 0}, {10, 100});
    bar.set_position(9);
    EXPECT_EQ(bar.get_position_value(), 6);
    EXPECT_EQ(m_values.scrolls, 1);
    bar.set_position(6);
    EXPECT_EQ(m_values.scrolls, 1);
    bar.set_position(-3);
    EXPECT_EQ(bar.get_position_value(), 0);
    bar.set_page(20);  // larger than the range: cut to it, and the position is min
    EXPECT_EQ(bar.get_page(), 10);
    EXPECT_EQ(bar.get_position_value(), 0);
    bar.set_range(5, 2);  // max below min is raised to min; the track fills the travel
    EXPECT_EQ(bar.get_max(), 5);
    EXPECT_EQ(bar.get_position_value(), 5);
    EXPECT_EQ(box_of(bar.part(Part::Track)), (Box{{0, 10}, {10, 80}}));
}

TEST_F(ScrollBarTest, DraggingTheTrackToTheFarEndGivesMaxLessPage) {
    ControlScrollBar bar(&m_form, L"ScrollV");
    bar.set_rect({0, 0}, {10, 100});
    m_form.on_left_down({5, 12}, false);  // on the track, 2 pixels below its top
    EXPECT_EQ(bar.get_position_value(), 0) << "pressing the track does not step";
    m_form.on_mouse_move({5, 12 + 38});  // half the travel
    EXPECT_EQ(bar.get_position_value(), 5);
    m_form.on_mouse_move({5, 300});
    EXPECT_EQ(bar.get_position_value(), 6);
    m_form.on_mouse_move({5, -50});
    EXPECT_EQ(bar.get_position_value(), 0);
    m_form.on_left_up({5, -50}, false);
    EXPECT_EQ(m_owner.clicks.size(), 0u) << "a bar's buttons never click";
}

TEST_F(ScrollBarTest, PageAreasStepByAPage) {
    ControlScrollBar bar(&m_form, L"ScrollV");
    bar.set_rect({0, 0}, {10, 100});
    m_form.on_left_down({5, 80}, false);  // the high page area
    m_form.on_left_up({5, 80}, false);
    EXPECT_EQ(bar.get_position_value(), 4);
    m_form.on_left_down({5, 12}, false);  // the low page area, now above the track
    m_form.on_left_up({5, 12}, false);
    EXPECT_EQ(bar.get_position_value(), 0);
}

class ScrollRepeatTest : public FormFixture {
  protected:
    void SetUp() override {
        FormFixture::SetUp();
        m_properties = load_controls_skin(kControlsSkin);
        device::Clock::use_manual(1'000'000);
        m_form = std::make_unique<Form>(nullptr, m_properties.get(), L"Bars", &m_recorder);
        m_form->show(true);
        pump_messages();
    }
    void TearDown() override {
        m_form.reset();
        device::Clock::use_real();
        FormFixture::TearDown();
    }
    ControlPictureFiles m_files;
    Recorder m_recorder;
    std::unique_ptr<Form> m_form;
};

TEST_F(ScrollRepeatTest, HoldingAButtonStepsOnceThenEveryTenthAfterSixTenths) {
    ControlScrollBar bar(m_form.get(), L"ScrollV");
    bar.set_rect({0, 0}, {10, 100});
    bar.set_range(0, 20);
    m_form->on_left_down({5, 95}, false);  // the max button
    std::vector<int> seen{bar.get_position_value()};
    for (int tick = 0; tick < 9; ++tick) {
        device::Clock::advance(100);
        pump_messages();
        seen.push_back(bar.get_position_value());
    }
    EXPECT_EQ(seen, (std::vector<int>{1, 1, 1, 1, 1, 1, 2, 3, 4, 5}));
    m_form->on_left_up({5, 95}, false);
    device::Clock::advance(500);
    pump_messages();
    EXPECT_EQ(bar.get_position_value(), 5) << "the repeat ends with the press";
}

class AutoScrollTest : public ScrollBarTest {};

TEST_F(AutoScrollTest, ViewMakesRoomForTheBarsTheContentNeeds) {
    struct Case {
        const wchar_t* id;
        Point content;
        Point view_size;
        bool vertical, horizontal;
    };
    // "auto": 100 x 100, borders 2, bars 10 wide with 1-pixel gaps (12 of room); "autoZero": no room.
    const Case cases[] = {
        {L"auto", {50, 50}, {96, 96}, false, false},
        {L"auto", {50, 200}, {84, 96}, true, false},
        {L"auto", {200, 50}, {96, 84}, false, true},
        {L"auto", {90, 200}, {84, 84}, true, true},          // the vertical bar makes the content too wide
        {L"auto", {96, 200}, {84, 84}, true, true},          // exactly as wide as the view, and taller
        {L"auto", {200, 90}, {84, 84}, true, true},          // the horizontal bar makes it too tall
        {L"autoZero", {100, 200}, {100, 100}, true, false},  // zero width: shown, and no room taken
        {L"autoZero", {200, 200}, {100, 100}, true, true},
    };
    for (const Case& c : cases) {
        ControlPanelAutoScroll panel(&m_form, c.id);
        Swatch content(&panel.inner(), L"", device::rgb(1, 1, 1), 2);
        panel.layout_view(&content, {0, 0}, {100, 100}, c.content);
        const std::string what = std::string(c.id, c.id + wcslen(c.id)) + " " + std::to_string(c.content.x) +
                                 "x" + std::to_string(c.content.y);
        EXPECT_EQ(panel.get_view_size(), c.view_size) << what;
        EXPECT_EQ(content.get_size(), c.view_size) << what;
        EXPECT_EQ(panel.vertical_bar().own_visible(), c.vertical) << what;
        EXPECT_EQ(panel.horizontal_bar().own_visible(), c.horizontal) << what;
    }
}

TEST_F(AutoScrollTest, BarsSitBesideAndBelowTheView) {
    ControlPanelAutoScroll panel(&m_form, L"auto");
    panel.layout_view(nullptr, {0, 0}, {100, 100}, {200, 200});
    panel.place_scroll_bars();
    EXPECT_EQ(panel.get_view_origin(), (Point{2, 2}));
    EXPECT_EQ(box_of(panel.vertical_bar()), (Box{{2 + 84 + 1, 3}, {10, 84 - 2}}));
    EXPECT_EQ(box_of(panel.horizontal_bar()), (Box{{3, 2 + 84 + 1}, {84 - 2, 10}}));
}

}  // namespace
}  // namespace skinner::testing
