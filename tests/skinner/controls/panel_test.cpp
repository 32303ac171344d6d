// Panels: a skin form whose "Auto.Panel" template holds button, frame and picture templates, drawn
// headless at scales 1 and 2; the template form's background winning over the control's; hits through
// the background's opaque pixels or through children only; the pen and notifications passing through.
#include "skinner/controls/control_panel.h"

#include "skinner/controls/control_button.h"
#include "tests/skinner/controls/controls_fixture.h"

namespace skinner::testing {
namespace {

class PanelTest : public ControlsTest {};

// The same layout is drawn at two scales and compared with one stored picture for each. The
// structure is checked first, so a missing child fails by name and not just as a difference in the
// picture.
TEST_F(PanelTest, TemplateFormRendersAtBothScales) {
    for (int scale : {1, 2}) {
        auto properties = skin(scale);
        Container form(nullptr, properties.get(), L"Gallery", 0, &m_owner);
        // The constructor alone doesn't make the controls that the skin describes; this call does.
        // The count is asserted next because the test then takes the first child by index.
        form.create_template_controls();
        ASSERT_EQ(form.get_children().size(), 1u);
        auto* panel = dynamic_cast<ControlPanel*>(form.get_children()[0]);
        ASSERT_NE(panel, nullptr);
        ASSERT_EQ(panel->inner().get_children().size(), 3u);
        EXPECT_NE(panel->inner().find_control(L"btn"), nullptr);
        EXPECT_NE(panel->inner().find_control(L"lbl"), nullptr);
        EXPECT_NE(panel->inner().find_control(L"pic"), nullptr);
        // Sizes and sample points are multiplied by the scale, so at scale 2 the surface is 256 by
        // 144 and the background is sampled at 10,10, the same spot of the design.
        const Point size{128 * scale, 72 * scale};
        const auto pixels = snapshot(size, {0, 0}, size, [&](Canvas& c) { form.paint(c, {0, 0}, size); });
        // The template form's Background wins over the control's.
        EXPECT_EQ(colour_at(pixels, 5 * scale, 5 * scale), cell_colour(kPanelCell));
        testing_support::expect_golden(
            pixels, "tests/skinner/controls/golden/panel_x" + std::to_string(scale) + ".png");
    }
}

TEST_F(PanelTest, HitsComeFromTheBackgroundOrFromChildren) {
    auto properties = skin();
    Container form(nullptr, properties.get(), L"Gallery", 0, &m_owner);
    // The panel is built by hand after the form, so it is destroyed first, while its parent still
    // exists.
    ControlPanel lone(&form, L"lone");  // a Background, no template form
    EXPECT_TRUE(lone.inner().get_children().empty());
    EXPECT_TRUE(lone.hit_test({131, 5}));
    EXPECT_FALSE(lone.hit_test({170, 5})) << "the first pixel right of the panel";

    ControlPanel bare(&form, L"bare");  // no Background: only its children take the pen
    EXPECT_FALSE(bare.hit_test({10, 110}));
    // The child goes into the panel's inner container, not into the form. Its rectangle covers 0
    // to 9 across and 100 to 109 down, so 5,105 hits it and 20,120 misses.
    Swatch child(&bare.inner(), L"child", device::rgb(1, 2, 3), 2);
    child.set_rect({0, 100}, {10, 10});
    EXPECT_TRUE(bare.hit_test({5, 105}));
    EXPECT_FALSE(bare.hit_test({20, 120}));
}

// The pen events go to the form, which knows nothing of the button; the panel has to pass them on
// to its inner container. The button's click has to come back out to the form's owner.
TEST_F(PanelTest, PenReachesTheInnerButtonAndItsClickReachesTheOwner) {
    auto properties = skin();
    Container form(nullptr, properties.get(), L"Gallery", 0, &m_owner);
    form.create_template_controls();
    auto* panel = dynamic_cast<ControlPanel*>(form.get_children()[0]);
    auto* button = dynamic_cast<ControlButton*>(panel->inner().find_control(L"btn"));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->get_position(), (Point{8, 8}));  // laid out inside the panel
    form.on_left_down({10, 10}, false);
    EXPECT_TRUE(button->is_pressed());
    form.on_left_up({10, 10}, false);
    EXPECT_FALSE(button->is_pressed());
    // Comparing the whole list shows that the click arrived once, with the button's own id and not
    // the panel's.
    EXPECT_EQ(m_owner.clicks, std::vector<std::wstring>{L"btn"});
}

// Focus is held on two levels: the form remembers the panel, and the panel's inner container
// remembers the button. Setting it on the button must update both.
TEST_F(PanelTest, AChildTakingTheFocusBringsItsPanelsFocusAlong) {
    auto properties = skin();
    Container form(nullptr, properties.get(), L"Gallery", 0, &m_owner);
    form.create_template_controls();
    form.set_active(true);
    auto* panel = dynamic_cast<ControlPanel*>(form.get_children()[0]);
    Control* button = panel->inner().find_control(L"btn");
    button->set_focus();
    EXPECT_EQ(form.get_focus_control(), panel);
    EXPECT_EQ(panel->inner().get_focus_control(), button);
    EXPECT_TRUE(button->has_focus()) << "the panel's focus activated its container";
    // Only the form's level is cleared here, and the button must still lose its focus, so the loss
    // has to travel down through the panel.
    form.set_focus_control(nullptr);
    EXPECT_FALSE(button->has_focus());
}

TEST_F(PanelTest, MovingThePanelMovesItsChildren) {
    auto properties = skin();
    Container form(nullptr, properties.get(), L"Gallery", 0, &m_owner);
    form.create_template_controls();
    auto* panel = dynamic_cast<ControlPanel*>(form.get_children()[0]);
    panel->set_rect({20, 30}, {120, 64});
    // Child positions are in the form's coordinates, so they change with the panel. The button
    // keeps its distance of 4,4 from the panel's corner: 20 + 4 and 30 + 4.
    EXPECT_EQ(panel->inner().find_control(L"btn")->get_position(), (Point{24, 34}));
    EXPECT_EQ(panel->get_preferred_size(), (Point{120, 64}));
}

}  // namespace
}  // namespace skinner::testing
