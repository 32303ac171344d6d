// The levels panel: what each notice moves, what the sliders and switches write into the document.
#include "app/panels/panel_levels.h"
#include "tests/app/panels/panels_fixture.h"

namespace app_testing {
namespace {

// Tests the traffic between panel and document in both directions. Towards the panel, position,
// state and volume notices each move their own group of controls, so a value set in the document
// shows only after the right notice. Towards the document, a changed slider or a clicked switch is
// reported to the panel, which stores it. The switches and their indicators read inverted: checked
// means that the function is off.
class PanelLevelsTest : public PanelsTest {};

TEST_F(PanelLevelsTest, StartsWithTheOutputSwitchesOffAndTheIndicatorsDisabled) {
    PanelLevels panel(m_main.get(), L"PanelLevels");
    EXPECT_FALSE(panel.output_switch().is_checked());
    EXPECT_FALSE(panel.output_switch().own_enabled());
    EXPECT_FALSE(panel.vas_indicator().own_enabled());
    EXPECT_FALSE(panel.input_indicator().own_enabled());
    EXPECT_FALSE(panel.output_indicator().own_enabled());
    EXPECT_FALSE(panel.output_indicator().is_checked());
}

TEST_F(PanelLevelsTest, EachNoticeMovesItsControls) {
    PanelLevels panel(m_main.get(), L"PanelLevels");
    Document& doc = document();
    // The threshold, input level and volume all differ, so a slider that took a neighbour's value
    // would be noticed.
    doc.set_vas_threshold(0.3);
    doc.set_input(0.7);
    doc.set_volume(0.4);
    doc.set_vas_on(true);
    doc.set_input_on(true);

    panel.notify(kPositionChanged);
    EXPECT_DOUBLE_EQ(panel.vas_slider().get_position_value(), 0.3);
    // Compared with what the document reports rather than with the 0.7 that was set.
    EXPECT_DOUBLE_EQ(panel.input_slider().get_position_value(), doc.get_input());
    // The threshold appears twice, as the slider's position and as the second value of both voice
    // activation meters.
    EXPECT_DOUBLE_EQ(panel.vas_meter_left().get_second_value(), 0.3);
    EXPECT_DOUBLE_EQ(panel.vas_meter_right().get_second_value(), 0.3);
    // Nothing records or plays: the meters are at 0.
    for (skinner::ControlProgress* meter :
         {static_cast<skinner::ControlProgress*>(&panel.vas_meter_left()),
          static_cast<skinner::ControlProgress*>(&panel.vas_meter_right()), &panel.input_meter_left(),
          &panel.input_meter_right(), &panel.output_meter_left(), &panel.output_meter_right()}) {
        EXPECT_EQ(meter->get_position_value(), 0.0) << meter->get_id();
    }
    EXPECT_FALSE(panel.vas_switch().is_checked()) << "switches follow state notices only";
    EXPECT_EQ(panel.volume_slider().get_position_value(), 0.0) << "the volume follows volume notices only";

    // Voice activation was switched on above, so its switch and indicator stay unchecked and its
    // slider is enabled.
    panel.notify(kStateChanged);
    EXPECT_FALSE(panel.vas_switch().is_checked());
    EXPECT_FALSE(panel.vas_indicator().is_checked());
    EXPECT_EQ(panel.input_switch().is_checked(), !doc.is_input_active());
    EXPECT_EQ(panel.input_indicator().is_checked(), !doc.is_input_active());
    EXPECT_TRUE(panel.vas_slider().own_enabled());

    // The opposite case: off checks both and disables the slider. The document's change alone is
    // not relied on; the state notice carries it.
    doc.set_vas_on(false);
    panel.notify(kStateChanged);
    EXPECT_TRUE(panel.vas_switch().is_checked());
    EXPECT_TRUE(panel.vas_indicator().is_checked());
    EXPECT_FALSE(panel.vas_slider().own_enabled());

    panel.notify(kVolumeChanged);
    EXPECT_DOUBLE_EQ(panel.volume_slider().get_position_value(), 0.4);
}

TEST_F(PanelLevelsTest, SlidersWriteTheDocumentAndTheMiddleOfTheInputSnaps) {
    PanelLevels panel(m_main.get(), L"PanelLevels");
    Document& doc = document();
    // Values strictly between 0.45 and 0.55 become 0.5, so 0.46 and 0.52 snap. The two limits
    // themselves are kept, as is 0.2, which is far away.
    const std::pair<double, double> inputs[] = {
        {0.52, 0.5}, {0.46, 0.5}, {0.45, 0.45}, {0.55, 0.55}, {0.2, 0.2}};
    for (const auto& [dragged, stored] : inputs) {
        // Called as a dragged slider would call it. The panel tells its sliders apart by the
        // control it is handed, so the right address matters here.
        panel.on_value_changed(&panel.input_slider(), dragged);
        EXPECT_DOUBLE_EQ(doc.settings().input, stored) << dragged;
        // The document's collected state notice moved the slider.
        EXPECT_DOUBLE_EQ(panel.input_slider().get_position_value(), doc.get_input()) << dragged;
    }
    // The same rule asked for directly, without a document in between.
    EXPECT_EQ(PanelLevels::snapped_input(0.52), 0.5);
    panel.on_value_changed(&panel.vas_slider(), 0.6);
    EXPECT_DOUBLE_EQ(doc.get_vas_threshold(), 0.6);
    EXPECT_DOUBLE_EQ(panel.vas_slider().get_position_value(), 0.6);
    panel.on_value_changed(&panel.volume_slider(), 0.25);
    EXPECT_DOUBLE_EQ(doc.settings().volume, 0.25);
    EXPECT_DOUBLE_EQ(panel.volume_slider().get_position_value(), doc.get_volume());
    panel.on_value_changed(&panel.output_meter_left(), 0.9);  // a meter is no slider
    EXPECT_DOUBLE_EQ(doc.settings().volume, 0.25);
}

TEST_F(PanelLevelsTest, TappingTheVoiceActivationSwitchTurnsItOffAndDisablesItsSlider) {
    PanelLevels panel(m_main.get(), L"PanelLevels");
    Document& doc = document();
    doc.set_vas_on(true);
    // Sent through the document and not to the panel, so this also needs the panel to be listening
    // to it.
    doc.notify(kStateChanged);
    ASSERT_FALSE(panel.vas_switch().is_checked());
    ASSERT_TRUE(panel.vas_slider().own_enabled());
    panel.vas_switch().click(skinner::ButtonEvent{});  // toggles, then reports the click
    EXPECT_TRUE(panel.vas_switch().is_checked());
    EXPECT_FALSE(doc.is_vas_on());
    EXPECT_FALSE(panel.vas_slider().own_enabled());
    EXPECT_TRUE(panel.vas_indicator().is_checked());

    // Gives the switch a known start. The first click then checks it, which turns the input off,
    // and the second unchecks it and turns the input on again.
    panel.input_switch().set_checked(false);
    panel.input_switch().click(skinner::ButtonEvent{});
    EXPECT_FALSE(doc.settings().input_on);
    panel.input_switch().click(skinner::ButtonEvent{});
    EXPECT_TRUE(doc.settings().input_on);
}

TEST_F(PanelLevelsTest, AVolumeNoticeFromAnywhereMovesThePanelsVolume) {
    PanelLevels panel(m_main.get(), L"PanelLevels");
    document().set_volume(0.8);  // as the main form's own slider or "VolumeUp" does
    // A notice built without arguments is enough to bring the new volume to the slider.
    document().notify(ChangeNotice{});
    EXPECT_DOUBLE_EQ(panel.volume_slider().get_position_value(), document().get_volume());
    // The line above would also hold if both sides had stayed at an old value; this one ties them
    // to the 0.8 that was set, within 0.01.
    EXPECT_NEAR(panel.volume_slider().get_position_value(), 0.8, 0.01);
}

}  // namespace
}  // namespace app_testing
