// The more-controls panel: the speed slider's mapping and snap, pitch lock, the three level lists and
// their texts after a language change.
#include "app/panels/panel_more_controls.h"
#include "tests/app/panels/panels_fixture.h"

namespace app_testing {
namespace {

// Checks the speed slider, the pitch lock and the level lists against the document and the
// settings file. The speed mapping is tried first through static functions that need no skin or
// panel; the other tests report slider moves, clicks and closed lists to a panel as its controls
// would. A change goes into the document, and the controls then show what the document made of it,
// which may differ from what was dragged. The lists wait for a state notice before they select
// anything.
class PanelMoreControlsTest : public PanelsTest {};

// Apart from the snap, speed is 0.5 + 1.5 x slider: 0.5 gives 1.25, and the way back from 2.0 is
// (2.0 - 0.5) / 1.5 = 1.
TEST(MoreControlsSpeed, SliderToSpeedAndBack) {
    // 0.34 gives 1.01 and 0.36 gives 1.04, both strictly inside 0.95 .. 1.05; 0.3 gives 0.95 itself.
    const std::pair<double, double> cases[] = {{0.0, 0.5},  {1.0, 2.0},  {0.34, 1.0},
                                               {0.36, 1.0}, {0.3, 0.95}, {0.5, 1.25}};
    for (const auto& [value, speed] : cases) {
        EXPECT_DOUBLE_EQ(PanelMoreControls::speed_from_slider(value), speed) << value;
    }
    // EXPECT_DOUBLE_EQ tolerates a tiny rounding error. A snapped speed has to be 1.0 itself, so
    // it is compared again without tolerance.
    EXPECT_EQ(PanelMoreControls::speed_from_slider(0.34), 1.0) << "exactly";
    EXPECT_DOUBLE_EQ(PanelMoreControls::slider_from_speed(2.0), 1.0);
    // Normal speed lies at a third of the slider's way and not in its middle.
    EXPECT_DOUBLE_EQ(PanelMoreControls::slider_from_speed(1.0), 1.0 / 3.0);
}

TEST_F(PanelMoreControlsTest, DraggingTheSpeedSliderSetsTheSnappedSpeed) {
    PanelMoreControls panel(m_main.get(), L"PanelMoreControls");
    Document& doc = document();
    panel.on_value_changed(&panel.speed_slider(), 0.34);
    EXPECT_EQ(doc.get_speed(), 1.0);
    // The slider does not stay at the dragged 0.34; it moves to 1/3, the place of the speed that
    // was stored.
    EXPECT_DOUBLE_EQ(panel.speed_slider().get_position_value(), PanelMoreControls::slider_from_speed(1.0));
    panel.on_value_changed(&panel.speed_slider(), 0.0);
    EXPECT_EQ(doc.get_speed(), 0.5);
    panel.on_value_changed(&panel.speed_slider(), 1.0);
    EXPECT_EQ(doc.get_speed(), 2.0);
    EXPECT_DOUBLE_EQ(panel.speed_slider().get_position_value(), 1.0);
    EXPECT_TRUE(panel.speed_slider().own_enabled()) << "nothing records";
}

TEST_F(PanelMoreControlsTest, PitchLockLetsTheDocumentQuantiseTheSpeed) {
    PanelMoreControls panel(m_main.get(), L"PanelMoreControls");
    Document& doc = document();
    // Two thirds of the way is 0.5 + 1.0 = 1.5, a speed the pitch lock will not keep.
    panel.on_value_changed(&panel.speed_slider(), 2.0 / 3.0);
    ASSERT_DOUBLE_EQ(doc.get_speed(), 1.5);
    panel.pitch_lock().click(skinner::ButtonEvent{});
    EXPECT_TRUE(doc.settings().pitch_lock);
    // Turning the lock on changes the speed already set, from 1.5 to 1.0, and the slider follows
    // back to 1/3.
    EXPECT_EQ(doc.get_speed(), 1.0);
    EXPECT_DOUBLE_EQ(panel.speed_slider().get_position_value(), PanelMoreControls::slider_from_speed(1.0));
    EXPECT_TRUE(panel.pitch_lock().is_checked());
    panel.on_value_changed(&panel.speed_slider(), 0.05);  // 0.575 with the pitch kept: half speed
    EXPECT_EQ(doc.get_speed(), 0.5);
}

TEST_F(PanelMoreControlsTest, ListsFollowTheSettingsAndWriteThemBack) {
    UserSettings s = document().settings();
    s.noise = 1;
    s.limiter = 7;  // beyond the last level: the last item
    s.booster = 2;
    document().set_settings(s);
    PanelMoreControls panel(m_main.get(), L"PanelMoreControls");
    ASSERT_EQ(panel.noise().items(), (std::vector<std::wstring>{L"Off", L"Low", L"Medium", L"High"}));
    // The selection is still -1 here. Storing it would overwrite the 1 in the settings.
    panel.on_dropdown_closed(&panel.noise());  // closed before any level was shown: nothing to store
    EXPECT_EQ(saved_settings().noise, 1);
    panel.notify(kPositionChanged);
    EXPECT_EQ(panel.noise().get_selected_index(), -1) << "only state notices move the lists";
    panel.notify(kStateChanged);
    EXPECT_EQ(panel.noise().get_selected_index(), 1);
    // The 7 is limited only for display: with four items the last index is 3.
    EXPECT_EQ(panel.limiter().get_selected_index(), 3);
    EXPECT_EQ(panel.booster().get_selected_index(), 2);
    EXPECT_EQ(panel.noise().get_frame().get_text(), L"Low");

    // The choice is reported by closing the list, and it then has to be in the document and in the
    // file alike.
    panel.booster().set_selected_index(3);
    panel.on_dropdown_closed(&panel.booster());
    EXPECT_EQ(document().settings().booster, 3);
    EXPECT_EQ(saved_settings().booster, 3);
    panel.noise().set_selected_index(0);
    panel.on_dropdown_closed(&panel.noise());
    EXPECT_EQ(saved_settings().noise, 0);
    // The limiter shows index 3, but its list was never closed, so the stored 7 must survive the
    // saving of the other two.
    EXPECT_EQ(saved_settings().limiter, 7) << "a list left alone writes nothing";
}

TEST_F(PanelMoreControlsTest, ALanguageChangeFillsTheListsAgainAndKeepsTheirSelection) {
    UserSettings s = document().settings();
    s.noise = 2;
    document().set_settings(s);
    PanelMoreControls panel(m_main.get(), L"PanelMoreControls");
    panel.notify(kStateChanged);
    ASSERT_EQ(panel.noise().get_frame().get_text(), L"Medium");
    ASSERT_TRUE(m_properties->set_language(built_file("German.lng")));
    // Comes after the language is set, since this is where the lists fetch their texts again.
    panel.refresh_properties();
    EXPECT_EQ(panel.limiter().items(), (std::vector<std::wstring>{L"Aus", L"Schwach", L"Mittel", L"Stark"}));
    // Selects the stored level again in the refilled list, so that index 2 now reads "Mittel".
    panel.notify(kStateChanged);
    EXPECT_EQ(panel.noise().get_selected_index(), 2);
    EXPECT_EQ(panel.noise().get_frame().get_text(), L"Mittel") << "the shown item is translated too";
    // Still four: the new texts replace the old ones and are not added behind them.
    EXPECT_EQ(panel.booster().items().size(), 4u);
}

}  // namespace
}  // namespace app_testing
