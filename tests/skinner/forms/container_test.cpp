// Container rules that need no window: anchor layout, Z order, focus in tab order, pen routing with
// capture and hover, disabling while a button is held, duplicate ids.
#include "tests/skinner/forms/form_fixture.h"

namespace skinner::testing {
namespace {

const char* kLayoutSkin = R"(skin Test
resolution 240 320
form Lay
  point Size 100 100
  control rat
    point Position 10 0
    point Size 20 10
    string AnchorX RATIO
  end
  control cen
    point Position 40 0
    point Size 20 10
    string AnchorX CENTER
  end
  control max
    point Position 80 0
    point Size 10 10
    string AnchorX MAX_SIDE
  end
  control both
    point Position 5 20
    point Size 50 10
    string AnchorX BOTH_SIDE
    string AnchorY BOTH_SIDE
  end
  control low
    point Position 40 40
    point Size 20 10
    string AnchorX center
  end
end
)";

class ContainerTest : public ::testing::Test {
  protected:
    ContainerTest() : m_properties(load_test_skin(kLayoutSkin, {240, 320})) {}
    Properties m_properties;
    Recorder m_owner;
    SkinReportCapture m_reports;
};

TEST_F(ContainerTest, AnchorsPlaceChildrenAgainstTheDesignSize) {
    Container box(nullptr, &m_properties, L"Lay", 0, &m_owner);
    Swatch rat(&box, L"rat", 0), cen(&box, L"cen", 0), max(&box, L"max", 0), both(&box, L"both", 0),
        low(&box, L"low", 0);
    struct Case {
        Swatch* control;
        int width;  // of the container
        Point position;
        Point size;
    };
    const Case cases[] = {
        {&rat, 200, {20, 0}, {40, 10}},   {&cen, 200, {90, 0}, {20, 10}},  {&max, 150, {130, 0}, {10, 10}},
        {&both, 150, {5, 20}, {100, 10}}, {&low, 200, {40, 40}, {20, 10}}, {&rat, 100, {10, 0}, {20, 10}},
    };
    for (const Case& c : cases) {
        box.resize({0, 0}, {c.width, 100});
        EXPECT_EQ(c.control->get_position(), c.position) << c.control->get_id() << " at width " << c.width;
        EXPECT_EQ(c.control->get_size(), c.size) << c.control->get_id() << " at width " << c.width;
    }
    // Repeated resizes do not accumulate rounding; an origin moves every child.
    box.resize({7, 3}, {100, 100});
    EXPECT_EQ(rat.get_position(), (Point{17, 3}));
}

TEST_F(ContainerTest, FocusFollowsTabOrderThenZOrderAndWraps) {
    Container box(nullptr, &m_properties, L"Lay", 0, &m_owner);
    Swatch a(&box, L"a", 0, 2), b(&box, L"b", 0, 2), c(&box, L"c", 0, 2);
    EXPECT_EQ(box.get_focus_control(), nullptr);  // code-placed controls read no "Visible" to claim it
    box.move_focus(true);
    EXPECT_EQ(box.get_focus_control(), &a);
    box.move_focus(true);
    EXPECT_EQ(box.get_focus_control(), &b);
    box.move_focus(true);
    box.move_focus(true);
    EXPECT_EQ(box.get_focus_control(), &a);  // wrapped
    box.move_focus(false);
    EXPECT_EQ(box.get_focus_control(), &c);
    c.set_visible(false);  // hiding the focused control moves the focus on
    EXPECT_EQ(box.get_focus_control(), &a);
    a.set_enabled(false);
    b.set_enabled(false);
    EXPECT_FALSE(box.move_focus(true));
    EXPECT_EQ(box.get_focus_control(), nullptr);
}

TEST_F(ContainerTest, PenGoesToTheTopmostAndStaysWithTheCaptureUntilReleased) {
    Container box(nullptr, &m_properties, L"Lay", 0, &m_owner);
    Swatch under(&box, L"u", 0, 2), over(&box, L"o", 0, 2);
    under.set_rect({0, 0}, {50, 50});
    over.set_rect({0, 0}, {50, 50});  // same Z order, registered later: on top
    box.on_left_down({10, 10}, false);
    EXPECT_EQ(box.get_capture_control(), &over);
    EXPECT_EQ(box.get_hover_control(), &over);
    box.on_mouse_move({200, 200});  // outside: still the capture's
    box.on_left_up({200, 200}, false);
    EXPECT_EQ(over.taps, 1);
    EXPECT_EQ(box.get_capture_control(), nullptr);
    EXPECT_EQ(under.downs, 0);

    // Disabling while held sends the ups to the capturing control.
    box.on_left_down({10, 10}, false);
    box.set_enabled(false);
    EXPECT_EQ(over.taps, 2);
    EXPECT_EQ(over.right_ups, 1);
    EXPECT_EQ(box.get_capture_control(), nullptr);
    box.set_enabled(true);

    // A press on a disabled control delivers nothing and clears the hover control.
    over.set_enabled(false);
    box.on_left_down({10, 10}, false);
    EXPECT_EQ(box.get_hover_control(), nullptr);
    EXPECT_EQ(over.downs, 2);
}

TEST_F(ContainerTest, CaptureLastsUntilTheLastHeldButtonIsReleased) {
    Container box(nullptr, &m_properties, L"Lay", 0, &m_owner);
    Swatch left(&box, L"l", 0, 2), right(&box, L"r", 0, 2);
    left.set_rect({0, 0}, {50, 50});
    right.set_rect({60, 0}, {50, 50});
    box.on_button_down(PenButton::Right, {10, 10}, false);
    box.on_button_down(PenButton::Left, {70, 10}, false);  // still the first control's
    EXPECT_EQ(left.right_downs, 1);
    EXPECT_EQ(left.downs, 1);
    EXPECT_EQ(right.downs, 0);
    box.on_button_up(PenButton::Right, {10, 10}, false);
    EXPECT_EQ(box.get_capture_control(), &left) << "the left button is still held";
    box.on_button_up(PenButton::Left, {70, 10}, false);
    EXPECT_EQ(box.get_capture_control(), nullptr);
    EXPECT_EQ(left.right_ups, 1);
    EXPECT_EQ(left.taps, 1);
    // An up without a capture goes nowhere.
    box.on_button_up(PenButton::Left, {70, 10}, false);
    EXPECT_EQ(right.taps, 0);
}

TEST_F(ContainerTest, ADuplicateIdEndsTheProgram) {
    Container box(nullptr, &m_properties, L"Lay", 0, &m_owner);
    Swatch first(&box, L"rat", 0);
    const Report report = report_of([&] { Swatch second(&box, L"rat", 0); });
    EXPECT_EQ(report.place, "Container::register_control");
    EXPECT_EQ(report.message, L"control with id {rat} already exists in container");
}

TEST_F(ContainerTest, NotificationsTravelOutwardsToTheOwner) {
    Container box(nullptr, &m_properties, L"Lay", 0, &m_owner);
    Swatch a(&box, L"rat", 0);
    a.set_rect({0, 0}, {10, 10});
    box.on_left_down({1, 1}, false);
    box.on_left_up({1, 1}, false);
    a.on_command(L"Play");
    EXPECT_EQ(m_owner.clicks, std::vector<std::wstring>{L"rat"});
    EXPECT_EQ(m_owner.commands, std::vector<std::wstring>{L"Play"});
}

// A control covers its position up to, not including, position + size: the first pixel right of it (or
// below it) is not its own.
TEST_F(ContainerTest, AControlEndsBeforeItsRightAndBottomEdges) {
    Container box(nullptr, &m_properties, L"Lay", 0, &m_owner);
    Swatch control(&box, L"c", 0, 2);
    control.set_rect({10, 10}, {20, 20});
    const struct {
        Point p;
        bool inside;
    } cases[] = {
        {{10, 10}, true},  {{29, 29}, true}, {{30, 10}, false}, {{30, 29}, false},
        {{10, 30}, false}, {{9, 10}, false}, {{10, 9}, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(control.hit_test(c.p), c.inside) << c.p.x << "," << c.p.y;
        EXPECT_EQ(box.hit_test(c.p), c.inside) << c.p.x << "," << c.p.y;
    }
}

}  // namespace
}  // namespace skinner::testing
