// The pages of the settings dialog one by one: the recording format rows, the buttons' commands, the
// schedule's working list, the play mode.
#include "device/shell/hardware_button_keys.h"
#include "device/system/registry_store.h"
#include "device/window/virtual_keys.h"
#include "explorer/file_operations/error_form.h"
#include "foundation/registry.h"
#include "skinner/controls/control_frame.h"
#include "skinner/controls/grid/control_path_frame.h"
#include "skinner/draw/canvas.h"
#include "skinner/draw/skin_handles.h"
#include "tests/app/settings/settings_fixture.h"
#include "tests/device/gdi/gdi_surface.h"

namespace app_testing {
namespace {

// The frame's own box as it paints now.
device::PixelBuffer painted(skinner::ControlFrame& frame) {
    // The frame paints at its own position, so the surface must reach its far corner. Copying just
    // its box afterwards puts the frame's top-left at (0, 0) of the result, and two paintings can
    // be compared wherever the frame sits.
    const skinner::Point p = frame.get_position();
    const skinner::Point size = frame.get_size();
    // Whatever the frame leaves unpainted stays white here, the same in each call, so leftover
    // background can't make two pictures differ.
    testing_support::GdiSurface gdi(p.x + size.x, p.y + size.y, device::rgb(255, 255, 255));
    skinner::Canvas canvas(gdi.dc(), {0, 0}, {p.x + size.x, p.y + size.y});
    frame.paint(canvas, p, size);
    device::PixelBuffer out(size.x, size.y);
    // The mask drops the top byte of each pixel, which carries no colour, so comparisons rest on
    // the three colour channels alone.
    for (int y = 0; y < size.y; ++y)
        for (int x = 0; x < size.x; ++x)
            out.set(x, y, gdi.pixels().at(p.x + x, p.y + y) & 0xFFFFFF);
    return out;
}

// Sizes are compared first because the loops index both buffers with the bounds of a.
bool same_pixels(const device::PixelBuffer& a, const device::PixelBuffer& b) {
    if (a.width() != b.width() || a.height() != b.height()) {
        return false;
    }
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.at(x, y) != b.at(x, y)) {
                return false;
            }
    return true;
}

// Counts exact matches only: a shade blended at the edge of a letter counts neither as the text
// colour nor as the background. The pixel goes through colour_from_pixel first, to be compared in
// the form device::Colour uses.
int pixels_of(const device::PixelBuffer& picture, device::Colour colour) {
    int count = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            if ((device::colour_from_pixel(picture.at(x, y)) & 0xFFFFFF) == (colour & 0xFFFFFF)) {
                ++count;
            }
    return count;
}

// Every moment lies in March 2027 with zero seconds, so schedule cases differ just by day, hour
// and minute and entries built from the same arguments compare equal.
DateTime at(int day, int hour, int minute) {
    DateTime t;
    t.set_date(2027, 3, day);
    t.set_time(hour, minute, 0);
    return t;
}

// Each case goes through the page and back: settings choose a row on opening, and apply writes
// that row into the settings. Row 4 is also what a miss gives, so it is rows 13, 0 and 9 that
// prove a real match.
TEST_F(SettingsTest, RecordingFormatsMatchTheirRowExactlyOrFallBackToRowFour) {
    struct Case {
        const wchar_t* codec;
        int bits, rate, bitrate, row;
    };
    // The bit rate must equal the table's figure, not the arithmetic one: 22050 Hz times 16 bits
    // is 352800, yet that misses and falls back to row 4, while 344000 finds row 13. The two ADPCM
    // cases differ by their bits alone, and 4 bits is enough to miss row 9.
    const Case cases[] = {{L"mp3", 16, 22050, 32000, 4},  {L"PCM", 16, 22050, 344000, 13},
                          {L"PCM", 16, 22050, 352800, 4}, {L"MP3", 16, 22050, 32000, 4},
                          {L"GSM", 16, 8000, 13000, 0},   {L"ADPCM", 16, 44100, 176000, 9},
                          {L"ADPCM", 4, 44100, 176000, 4}};
    for (const Case& c : cases) {
        UserSettings s = document().settings();
        s.codec = c.codec;
        s.bits = c.bits;
        s.samples = c.rate;
        s.bitrate = c.bitrate;
        auto form = open(s);
        EXPECT_EQ(form->recording().formats().get_selected_index(), c.row) << c.codec << " " << c.bitrate;
        // Applying stores the chosen row, not the values the page was opened with, so after a miss
        // the settings come back changed: PCM at 352800 returns with the codec and bit rate of row
        // 4.
        form->recording().apply(s);
        const SettingsRecording::Format& row =
            SettingsRecording::recording_formats()[static_cast<size_t>(c.row)];
        EXPECT_EQ(s.codec, row.codec);
        EXPECT_EQ(s.bitrate, row.bit_rate);
        EXPECT_EQ(form->recording().formats().get_frame().get_text(), row.caption);
    }
    EXPECT_EQ(SettingsRecording::recording_formats().size(), 15u);
    EXPECT_EQ(SettingsRecording::recording_formats()[8].bits, 16) << "ADPCM rows store 16 bits";
}

TEST_F(SettingsTest, RecordingFolderFollowsTheDefaultFolderBox) {
    UserSettings s = document().settings();
    // A true value enables the folder field and false disables it, which is the reverse of what
    // the name suggests.
    s.default_folder = true;
    s.record_folder = L"/data/rec";
    auto form = open(s);
    SettingsRecording& page = form->recording();
    EXPECT_TRUE(page.folder().own_enabled());
    EXPECT_EQ(page.folder().get_path_frame().get_text(), L"/data/rec");
    page.default_folder().set_checked(false);
    // The handler is called directly since the form isn't shown and nothing taps it. It passes the
    // box's new state on to both the folder and the date folder controls.
    page.on_click(&page.default_folder(), skinner::ButtonEvent{});
    EXPECT_FALSE(page.folder().own_enabled());
    EXPECT_FALSE(page.date_folder().own_enabled());
    page.apply(s);
    EXPECT_FALSE(s.default_folder);
    EXPECT_EQ(s.record_folder, L"/data/rec") << "written back unchanged";
}

// The expected look is built independently: the path is shortened with the frame's own font and
// insets, painted as plain text, and compared pixel by pixel with the painting of the full path.
TEST_F(SettingsTest, ALongRecordingFolderKeepsItsEndAfterAnEllipsis) {
    UserSettings s = document().settings();
    const std::wstring folder = L"/home/someone/Documents/Recordings/2026/December/Interviews";
    s.record_folder = folder;
    auto form = open(s);
    // The form is shown before measuring, and the width is asserted, because the cut computed
    // below has no meaning for a frame without a size.
    form->show(true);
    skinner::ControlPathFrame& frame = form->recording().folder().get_path_frame();
    ASSERT_GT(frame.get_size().x, 0);
    // BorderMax falls back to BorderMin, so a skin that names one inset gets it on both sides: an
    // inset of 3 takes 6 pixels from the width.
    const skinner::Point inset = frame.get_point_property(L"BorderMin", {0, 0});
    const skinner::Point inset_end = frame.get_point_property(L"BorderMax", inset);
    const skinner::Font font = frame.get_font_property(L"Normal", skinner::Font{});
    const std::wstring cut = font.fit_start(folder, frame.get_size().x - inset.x - inset_end.x);
    // If the whole path fitted, the pixel comparison would pass without any shortening having
    // taken place, so the test stops here.
    ASSERT_NE(cut, folder) << "the path is wider than its field at 240x320";
    EXPECT_EQ(cut.front(), wchar_t{0x2026});
    EXPECT_TRUE(cut.ends_with(L"/Interviews"));
    const device::PixelBuffer shown = painted(frame);
    frame.set_text(cut);
    EXPECT_TRUE(same_pixels(shown, painted(frame))) << "drawn as its end after a leading ellipsis";
    // The full path goes back into the frame before apply, or the shortened text set for the
    // comparison could end up in the settings.
    frame.set_text(folder);
    form->recording().apply(s);
    EXPECT_EQ(s.record_folder, folder) << "the whole path is kept";
}

TEST_F(SettingsTest, ADisabledRecordingFolderIsDrawnInTheDisabledTextColour) {
    UserSettings s = document().settings();
    s.default_folder = false;
    s.record_folder = L"/data/rec";
    auto form = open(s);
    form->show(true);
    SettingsRecording& page = form->recording();
    skinner::ControlPathFrame& frame = page.folder().get_path_frame();
    // Both skin colours are converted to device::Colour, the form pixels_of compares with.
    const device::Colour normal = skinner::gdi_colour(frame.get_color_property(L"Normal", {}));
    const device::Colour disabled = skinner::gdi_colour(frame.get_color_property(L"Disabled", {}));
    // With equal colours the checks below would contradict each other, asking for no pixels and
    // for some pixels of the same colour.
    ASSERT_NE(normal, disabled) << "the skin gives the folder path a colour of its own when disabled";
    EXPECT_FALSE(frame.is_enabled()) << "disabled with its combo box";
    const device::PixelBuffer dim = painted(frame);
    EXPECT_EQ(pixels_of(dim, normal), 0);
    EXPECT_GT(pixels_of(dim, disabled), 0);
    // The same frame is enabled again through the page's handler and the two counts must swap,
    // which shows that the colour follows the current state and isn't fixed on opening.
    page.default_folder().set_checked(true);
    page.on_click(&page.default_folder(), skinner::ButtonEvent{});
    EXPECT_TRUE(frame.is_enabled());
    const device::PixelBuffer lit = painted(frame);
    EXPECT_GT(pixels_of(lit, normal), 0);
    EXPECT_EQ(pixels_of(lit, disabled), 0);
}

TEST_F(SettingsTest, PlaybackModeAndTurnOffAreWrittenBack) {
    UserSettings s = document().settings();
    s.mode = 4;
    s.play_turn_off = 100000;  // beyond the longest: the first row ("never")
    auto form = open(s);
    EXPECT_EQ(form->playback().mode().get_frame().get_text(), L"Shuffle");
    // The page writes back the row it shows, not the number it read: mode 4 passes through
    // unchanged, while 100000 was shown as the first row and returns as 0.
    form->playback().apply(s);
    EXPECT_EQ(s.mode, 4);
    EXPECT_EQ(s.play_turn_off, 0);
}

TEST_F(SettingsTest, ButtonsPageAssignsCommandsPerKeyAndJoystick) {
    UserSettings s = document().settings();
    s.buttons = {L"Stop", L"Mode", L"Next", L"Play", L"Record"};  // an unknown command, two entries too many
    s.joy_left_action = L"Rewind";
    s.joy_right_action = L"Nothing";
    auto form = open(s);
    SettingsButtons& page = form->buttons();
    ASSERT_EQ(page.rows().size(), 5u) << "three keys and the two joystick rows";
    // An action is an index into the chooser's commands: Play is 1, Stop 3, Rewind 10, and 0 means
    // no command. The unknown "Mode" therefore becomes 0 without disturbing the entries after it.
    EXPECT_EQ(page.rows()[0].action, 3);
    EXPECT_EQ(page.rows()[1].action, 0);
    EXPECT_EQ(page.rows()[3].action, 10);
    EXPECT_EQ(page.rows()[3].name, L"Joystick left");
    EXPECT_EQ(page.chooser().get_frame().get_text(), L"Stop") << "row 0 is current";
    // Selecting a row loads its action into the chooser, and choosing a command writes to the
    // current row. The row has to be selected first, or "Play" would replace the "Stop" of row 0.
    page.list().set_current_row(1);
    EXPECT_EQ(page.chooser().get_selected_index(), 0);
    page.chooser().set_selected_index(1);  // "Play" for the second key
    EXPECT_EQ(page.rows()[1].action, 1);
    page.apply(s);
    // One entry is written per hardware key, so the surplus "Play" and "Record" are gone and
    // "Next" keeps its third place. The unknown joystick command likewise comes back empty.
    EXPECT_EQ(s.buttons, (std::vector<std::wstring>{L"Stop", L"Play", L"Next"}));
    EXPECT_EQ(s.joy_left_action, L"Rewind");
    EXPECT_EQ(s.joy_right_action, L"");
}

// A fresh program's registry holds the device's own buttons (one renamed here, as a user or another
// program may): those keep to the dialog's language, switched while the dialog is open too, and the
// renamed one keeps its name.
TEST_F(SettingsTest, TheDevicesOwnButtonsAreNamedInTheLanguage) {
    std::filesystem::remove(device::registry_store_path());  // the fixture's keys go with it
    // The defaults are written before the rename, so that they can't overwrite the name "Memo".
    ASSERT_TRUE(device::write_default_hardware_button_keys());
    ASSERT_TRUE(os::registry_set_string(L"HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Shell\\Keys\\40C2",
                                        L"Name", L"Memo"));
    // The language is set before the form opens, because the first check expects German names
    // without any switch having been made in the dialog.
    ASSERT_TRUE(dialog_properties().set_language(expanded_path(L"%app_path%/German.lng")));
    UserSettings s = document().settings();
    s.language = L"German";
    auto form = open(s);
    SettingsButtons& page = form->buttons();
    // The names are read from the rows at each call, so the second check sees what the language
    // switch did to the page that is already open.
    const auto names = [&] {
        std::vector<std::wstring> out;
        for (const SettingsButtons::Button& row : page.rows()) {
            out.push_back(row.name);
        }
        return out;
    };
    // Seven rows: the five hardware buttons, then the two joystick directions. "Memo" stands where
    // "Taste 2" would be, and numbering continues with 3.
    EXPECT_EQ(names(), (std::vector<std::wstring>{L"Taste 1", L"Memo", L"Taste 3", L"Taste 4",
                                                  L"Aufnahmetaste", L"Joystick links", L"Joystick rechts"}));
    choose_language(*form, L"English", s);
    EXPECT_EQ(names(), (std::vector<std::wstring>{L"Button 1", L"Memo", L"Button 3", L"Button 4", L"Record",
                                                  L"Joystick left", L"Joystick right"}));
}

TEST_F(SettingsTest, ButtonsListIsAGridThatTheTapAndTheArrowKeysMove) {
    UserSettings s = document().settings();
    s.buttons = {L"Stop", L"", L"Next"};
    m_main->show(true);
    auto form = open(s);
    form->show(true);
    // The buttons page is brought to the front and the messages are handled before positions are
    // read, as the tap needs a visible page.
    form->tab().get_header().set_current_column(2);
    pump_messages();
    SettingsButtons& page = form->buttons();
    SettingsButtons::ListButtons& list = page.list();
    ASSERT_EQ(list.get_column_count(), 3);
    EXPECT_EQ(list.get_column_width(2), -1) << "the command column takes the rest";
    // The tap aims at the middle of the third row: past the border, two whole rows and half of
    // another. With a pitch of 20 that is 50 below the border, inside row 2, which spans 40 to 59.
    const int pitch = list.row_pitch();
    const skinner::Point at{list.get_position().x + list.get_size().x / 2,
                            list.get_position().y + list.get_border_min().y + pitch * 2 + pitch / 2};
    tap(*form, at);
    EXPECT_EQ(list.get_current_row(), 2);
    EXPECT_EQ(page.chooser().get_frame().get_text(), L"Next");
    // The key enters through the screen backend like a real one, so the form must be in the
    // foreground and the list focused for it to arrive there.
    device::set_foreground_window(form->get_window());
    list.set_focus();
    device::MemoryScreenBackend::key(device::VK_UP);
    pump_messages();
    EXPECT_EQ(list.get_current_row(), 1);
    // The second key was given an empty command, so moving up to it puts the chooser on entry 0.
    EXPECT_EQ(page.chooser().get_selected_index(), 0);
}

// No error handler is set here, so the refusal takes the page's ordinary way and opens the real
// error form.
TEST_F(SettingsTest, ScheduleRefusalsShowTheDialogSkinsErrorForm) {
    UserSettings s = document().settings();
    s.schedule = {ScheduleEntry(at(1, 10, 0), at(1, 11, 0))};
    auto form = open(s);
    SettingsSchedule& page = form->schedule();
    // Date and time are separate controls, so each pair gets the same full moment. The result,
    // 10:30 to 12:00, overlaps the existing entry from 10:00 to 11:00.
    page.date_begin().set_time(at(1, 10, 30));
    page.time_begin().set_time(at(1, 10, 30));
    page.date_end().set_time(at(1, 12, 0));
    page.time_end().set_time(at(1, 12, 0));
    // The error form's loop runs; a script reads it and closes it.
    std::wstring caption;
    std::wstring message;
    // The reader has to be running before add is called, since add doesn't return until the error
    // form is closed. It fills both strings during that loop.
    const device::WindowId script = start_error_reader(caption, message);
    EXPECT_FALSE(page.add());
    device::destroy_window(script);
    EXPECT_EQ(message, dialog_properties().translate(L"SettingsScheduleOverlaped"));
    EXPECT_NE(message, L"SettingsScheduleOverlaped") << "a text, not the raw key";
    EXPECT_EQ(caption, dialog_properties().translate(L"form.Main.Caption.Text"));
    EXPECT_EQ(page.entries().size(), 1u);
}

// As the build stages the program folder: the Today screen's skin is the system's, listed once, and both
// previews are whole in their frames at any screen size.
TEST_F(SettingsTest, SkinPageListsTheStagedTodaySkinOnceWithItsPreview) {
    // The skins are installed before the form opens, so that the page can find them when it builds
    // its list.
    install_folder("system");
    UserSettings s = document().settings();
    auto form = open(s);
    SettingsSkin& page = form->skin();
    EXPECT_EQ(page.finder().today_skins, std::vector<std::wstring>{L"%windows%/Today Default.skin"});
    EXPECT_EQ(page.today_chooser().get_frame().get_text(), L"Today Default");
    // The Today preview (a blue strip over a light page) whole in its 72x96 frame: the page's light
    // colour reaches the frame's bottom-right corner.
    m_main->show(true);
    form->show(true);
    form->tab().get_header().set_current_column(6);
    pump_messages();
    // The screen is composed before pixels are read from the backend, so that they show the page
    // just selected.
    m_screen->compose();
    const skinner::ControlFrame& frame = page.today_preview();
    // Takes a point within the preview and goes from frame to form to screen coordinates. It hides
    // the date helper of the same name inside this test.
    const auto at = [&](int x, int y) {
        const device::Point p = device::client_to_screen(
            form->get_window(), {frame.get_position().x + x, frame.get_position().y + y});
        return m_backend->pixel(p.x, p.y) & 0xFFFFFF;
    };
    EXPECT_EQ(at(frame.get_size().x / 2, 2), 0x3E6FA8u);
    EXPECT_EQ(at(frame.get_size().x - 2, frame.get_size().y - 2), 0xF2F4F6u);
}

TEST_F(SettingsTest, ScheduleAddsRefusesOverlapsAndRollsBackAFailedChange) {
    UserSettings s = document().settings();
    s.schedule = {ScheduleEntry(at(1, 10, 0), at(1, 11, 0)), ScheduleEntry(at(2, 10, 0), at(2, 11, 0))};
    auto form = open(s);
    SettingsSchedule& page = form->schedule();
    std::vector<std::wstring> errors;
    // This handler takes the place of the error form: refusals just add their keys to the list,
    // and no loop waits to be closed.
    page.set_error_handler([&](const std::wstring& key) { errors.push_back(key); });
    EXPECT_FALSE(page.delete_all_button().own_enabled()) << "until the selection first changes";
    auto pick = [&](const DateTime& begin, const DateTime& end) {
        page.date_begin().set_time(begin);
        page.time_begin().set_time(begin);
        page.date_end().set_time(end);
        page.time_end().set_time(end);
    };
    // An entry whose end equals its beginning is refused, so the shortest case of a bad range is
    // covered.
    pick(at(3, 9, 0), at(3, 9, 0));
    EXPECT_FALSE(page.add());
    pick(at(1, 10, 30), at(1, 12, 0));
    EXPECT_FALSE(page.add());
    EXPECT_EQ(errors,
              (std::vector<std::wstring>{L"SettingsScheduleBadStopStart", L"SettingsScheduleOverlaped"}));
    EXPECT_EQ(page.entries().size(), 2u);
    // Starts after the first entry ends and finishes before the second begins, so it is accepted
    // and lands between them at index 1, not at the end.
    pick(at(1, 12, 0), at(1, 13, 0));
    EXPECT_TRUE(page.add());
    ASSERT_EQ(page.entries().size(), 3u);
    EXPECT_EQ(page.grid().get_selected_rows(), std::set<int>{1}) << "the new entry is selected";
    EXPECT_TRUE(page.change_button().own_enabled());
    // Changing it into one that overlaps the next keeps the old entry.
    pick(at(1, 12, 0), at(2, 10, 30));
    page.on_click(&page.change_button(), skinner::ButtonEvent{});
    ASSERT_EQ(page.entries().size(), 3u);
    EXPECT_EQ(page.entries()[1], ScheduleEntry(at(1, 12, 0), at(1, 13, 0)));
    // Rows 0 and 2 selected and deleted.
    page.grid().select_only(0);
    page.grid().set_row_selected(2, true);
    page.on_click(&page.delete_button(), skinner::ButtonEvent{});
    ASSERT_EQ(page.entries().size(), 1u);
    EXPECT_EQ(page.entries()[0].begin, at(1, 12, 0));
    page.apply(s);
    EXPECT_EQ(s.schedule, page.entries());
    // Applying changes just the local copy. Handing it to the document and reading the saved
    // settings back checks that the schedule also survives being stored.
    document().set_settings(s);
    EXPECT_EQ(saved_settings().schedule, s.schedule) << "the entries are in the saved schedule";
}

}  // namespace
}  // namespace app_testing
