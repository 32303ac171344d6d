// The settings dialog as a whole: every page reads the copy, every close writes every page back in
// order, and the document stores what the dialog wrote.
#include "tests/app/settings/settings_fixture.h"

namespace app_testing {
namespace {

TEST_F(SettingsTest, EveryPageRegistersInOrderAndShowsTheCopy) {
    UserSettings s = document().settings();
    s.prefix = L"Memo";
    s.mode = 4;
    auto form = open(s);
    const std::vector<skinner::ControlTabElement*>& pages = form->tab().get_pages();
    ASSERT_EQ(pages.size(), 7u);
    const wchar_t* ids[] = {L"tabRecording", L"tabPlayback", L"tabButtons", L"tabSchedule",
                            L"tabAssociate", L"tabLanguage", L"tabSkin"};
    for (size_t i = 0; i < 7; ++i) {
        EXPECT_EQ(pages[i]->get_id(), ids[i]);
    }
    EXPECT_EQ(pages[0]->get_caption(), L"Record");
    EXPECT_EQ(form->recording().prefix().get_text(), L"Memo");
    EXPECT_EQ(form->playback().mode().get_frame().get_text(), L"Shuffle");
}

TEST_F(SettingsTest, ClosingAppliesEveryPageAndTheDocumentSavesTheCopy) {
    UserSettings s = document().settings();
    s.codec = L"MP3";  // no row matches another case: row 4 is stored
    s.mode = 4;
    s.play_turn_off = 3;    // between rows: the next longer one
    s.buttons = {L"Mode"};  // not a command, and fewer entries than keys
    document().set_settings(s);
    std::remove(device::encode_file_name(expanded_path(settings_file_path())).c_str());
    UserSettings copy = document().settings();
    {
        auto form = open(copy);
        form->recording().prefix().set_text(L"Take");
        EXPECT_TRUE(form->can_close());
    }
    EXPECT_EQ(copy.codec, L"mp3");
    EXPECT_EQ(copy.samples, 22050);
    EXPECT_EQ(copy.bitrate, 32000);
    EXPECT_EQ(copy.prefix, L"Take");
    EXPECT_EQ(copy.mode, 4);
    EXPECT_GT(copy.play_turn_off, 3);
    EXPECT_EQ(copy.buttons, (std::vector<std::wstring>{L"", L"", L""})) << "one entry per key";
    document().set_settings(copy);
    const UserSettings saved = saved_settings();
    EXPECT_EQ(saved.prefix, L"Take");
    EXPECT_EQ(saved.codec, L"mp3");
    EXPECT_EQ(saved.buttons.size(), 3u);
}

TEST_F(SettingsTest, RunningTheDialogModallyClosesOnOkAndStoresThroughTheDocument) {
    UserSettings s = document().settings();
    s.prefix = L"Before";
    document().set_settings(s);
    // The dialog's own OK, reached from inside its modal loop (timers run on the real clock).
    device::Clock::use_real();
    device::register_class({"SettingsScript", device::default_window_proc, 0});
    device::CreateParams params;
    params.class_name = "SettingsScript";
    params.message_only = true;
    const device::WindowId script = device::create_window(params);
    int steps = 0;
    device::set_window_proc(
        script, [&](device::WindowId w, uint32_t m, device::WParam wp, device::LParam lp) {
            if (m == device::WM_TIMER) {
                device::kill_timer(script, 1);
                ++steps;
                auto* form = dynamic_cast<SettingsForm*>(skinner::Form::get_modal_form());
                if (form != nullptr) {
                    form->recording().prefix().set_text(L"After");
                    form->on_click(nullptr, skinner::ButtonEvent{});  // no source: ignored
                    skinner::Control* ok = form->find_control(L"btnOk");
                    EXPECT_NE(ok, nullptr) << "the skin's own OK button";
                    if (ok != nullptr) {
                        form->on_click(ok, skinner::ButtonEvent{});
                    }
                }
                return device::LResult{0};
            }
            return device::default_window_proc(w, m, wp, lp);
        });
    device::set_timer(script, 1, 5);
    const UserSettings stored = run_settings_dialog(document(), m_main.get());
    device::destroy_window(script);
    EXPECT_EQ(steps, 1);
    EXPECT_EQ(stored.prefix, L"After");
    EXPECT_EQ(document().settings().prefix, L"After");
    EXPECT_EQ(saved_settings().prefix, L"After");
}

// The dialog ignores menu commands: none plays, closes the dialog, writes a page back, turns a page
// (a command may carry a control's id) or reaches the form it was opened over.
TEST_F(SettingsTest, MenuCommandsChangeNothing) {
    struct Commands : skinner::NullListener {
        void on_command(const std::wstring& command) override { seen.push_back(command); }
        std::vector<std::wstring> seen;
    } parents_owner;
    skinner::Form parent(nullptr, m_main_properties.get(), L"Main", &parents_owner);
    write_pcm_wav("tone.wav", 8000, 1, 8000);
    document().set_playlist(L"", items({wpath("tone.wav")}), 0, false);
    UserSettings s = document().settings();
    const UserSettings before = s;
    auto form = std::make_unique<SettingsForm>(&parent, &dialog_properties(), &s);
    form->recording().prefix().set_text(L"Edited");  // written back only when the dialog closes
    const int page = form->tab().visible_page_index();
    for (const wchar_t* command : {L"Play", L"Record", L"Exit", L"Settings", L"btnOk", L"tabSkin"}) {
        form->on_command(command);
        pump_messages();
    }
    EXPECT_EQ(s, before);
    EXPECT_EQ(form->tab().visible_page_index(), page);
    EXPECT_EQ(parents_owner.seen, std::vector<std::wstring>{});
    EXPECT_FALSE(document().is_playing());
    EXPECT_FALSE(document().is_recording());
    EXPECT_TRUE(form->can_close());
    EXPECT_EQ(s.prefix, L"Edited") << "the close still writes the pages back";
}

}  // namespace
}  // namespace app_testing
