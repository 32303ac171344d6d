// The turn-off time combo box on the playback page of the dialog skin: its six rows, the mapping of
// stored seconds to a row and back, and the texts without a language.
#include "app/controls/control_combo_box_turn_off.h"
#include "device/base/text_encoding.h"
#include "skinner/controls/auto_controls.h"
#include "skinner/forms/container.h"
#include "skinner/skin/properties.h"
#include "tests/skinner/forms/form_fixture.h"

namespace app_testing {
namespace {

// The skins and language files are read from the build folder, so the build has to have made them
// before these tests run.
std::wstring built(const std::string& name) {
    return device::decode_file_name(std::string(TLX_BINARY_DIR) + "/" + name);
}

class TurnOffComboTest : public ::testing::Test {
  protected:
    // A helper instead of SetUp, because the tests differ in whether a language is loaded. It is
    // loaded before the page and the combo box are made, so their texts can be looked up in it.
    void make(bool with_language) {
        m_properties = std::make_unique<skinner::Properties>(built("skins/settings/settings.skin"),
                                                             skinner::ScreenSize{240, 320});
        ASSERT_TRUE(m_properties->skin().is_valid());
        if (with_language) {
            ASSERT_TRUE(m_properties->set_language(built("English.lng")));
        }
        m_page = std::make_unique<skinner::Container>(nullptr, m_properties.get(), L"TplPagePlayback", 0,
                                                      &m_owner);
        m_combo = std::make_unique<ControlComboBoxTurnOff>(m_page.get(), L"cbTurnOff");
    }
    // The combo box was made on the page and goes first; the properties and the owner, which the
    // page was given, are members and outlive both.
    void TearDown() override {
        m_combo.reset();
        m_page.reset();
    }

    skinner::AutoControlsInstalled m_auto;
    skinner::testing::Recorder m_owner;
    std::unique_ptr<skinner::Properties> m_properties;
    std::unique_ptr<skinner::Container> m_page;
    std::unique_ptr<ControlComboBoxTurnOff> m_combo;
};

TEST_F(TurnOffComboTest, SecondsSelectTheFirstRowAtLeastAsLong) {
    make(true);
    ASSERT_EQ(m_combo->get_item_count(), 6);
    EXPECT_EQ(m_combo->get_selected_index(), -1) << "nothing selected before a value is set";
    // The rows stand for 0, 2, 5, 10, 30 and 60 seconds. A stored 11 is past 10, so it takes row 4
    // and reads back as 30. Above 60 no row is long enough and the choice falls to row 0, as it
    // does for negative values.
    const std::tuple<int, int, int> cases[] = {
        // stored, row, seconds read back
        {0, 0, 0},   {1, 1, 2},   {2, 1, 2},   {3, 2, 5},  {10, 3, 10}, {11, 4, 30},
        {45, 5, 60}, {60, 5, 60}, {120, 0, 0}, {-5, 0, 0}, {5, 2, 5},
    };
    for (const auto& [stored, row, seconds] : cases) {
        m_combo->set_value(stored);
        EXPECT_EQ(m_combo->get_selected_index(), row) << stored;
        EXPECT_EQ(m_combo->get_value(), seconds) << stored;
        // The closed box must show the text of the row just selected.
        EXPECT_EQ(m_combo->get_frame().get_text(), m_combo->items()[static_cast<size_t>(row)].text) << stored;
    }
    EXPECT_EQ(m_combo->items()[0].text, L"Never");
    EXPECT_EQ(m_combo->items()[5].text, L"1 minute");
}

TEST_F(TurnOffComboTest, WithoutTheLanguageKeysTheRowsShowTheKeys) {
    make(false);
    const wchar_t* keys[] = {L"TurnOffTimeNever", L"TurnOffTime2sec",  L"TurnOffTime5sec",
                             L"TurnOffTime10sec", L"TurnOffTime30sec", L"TurnOffTime1min"};
    // A key that has no translation is shown as it is, so the rows stay distinct and in the same
    // order.
    for (size_t k = 0; k < 6; ++k) {
        EXPECT_EQ(m_combo->items()[k].text, keys[k]);
    }
    // Choosing a row goes by its seconds, so it works without a language too: 30 finds row 4.
    m_combo->set_value(30);
    EXPECT_EQ(m_combo->get_frame().get_text(), L"TurnOffTime30sec");
}

}  // namespace
}  // namespace app_testing
