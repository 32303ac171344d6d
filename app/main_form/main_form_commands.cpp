// The main form's commands: every user action ends here as a command name.
#include <array>
#include <utility>

#include "app/main_form/about_box.h"
#include "app/main_form/main_form.h"
#include "app/program/program_version.h"
#include "app/settings/settings_form.h"
#include "document/helpers/texts.h"
#include "document/settings/dialog_properties.h"
#include "skinner/forms/platform.h"
#include "skinner/skin/properties.h"

namespace {

// Delivers what the document collected since the last notice.
const ChangeNotice kNothingNew;
const ChangeNotice kEverything(true, true, true, true);

// Clicks on the form's buttons, tested in this order.
constexpr std::array<std::pair<const wchar_t*, const wchar_t*>, 8> kClickCommands{{
    {L"btnForward", L"Next"},
    {L"btnRewind", L"Prev"},
    {L"btnPlay", L"Play"},
    {L"btnRecord", L"Record"},
    {L"btnStop", L"Stop"},
    {L"btnMode", L"Panel"},
    {L"btnClockMode", L"ClockMode"},
    {L"btnNewMark", L"NewBookmark"},
}};

// Modes run from 0 to 4. The remainder in command_mode wraps the last one: (4 + 1) % 5 = 0.
constexpr int kPlayModes = 5;

Document& document() {
    return *Document::instance();
}

// The command a click on the named control runs; empty for controls without one.
std::wstring command_of_control(const std::wstring& control_id) {
    for (const auto& [control, command] : kClickCommands) {
        if (control_id == control) {
            return command;
        }
    }
    return L"";
}

}  // namespace

// The table is built on the first call and shared afterwards. Its names are also what the joystick
// settings pass to on_command, so renaming an entry cuts off any stored setting that uses the old
// name.
const std::vector<MainForm::NamedCommand>& MainForm::own_commands() {
    static const std::vector<NamedCommand> commands{
        {L"Settings", &MainForm::command_settings},
        {L"Mode", &MainForm::command_mode},
        {L"Exit", &MainForm::command_exit},
        {L"Next", &MainForm::command_next},
        {L"Prev", &MainForm::command_prev},
        {L"Play", &MainForm::command_play},
        {L"PlayStop", &MainForm::command_play_stop},
        {L"Record", &MainForm::command_record},
        {L"RecordStop", &MainForm::command_record_stop},
        {L"Forward", &MainForm::command_forward},
        {L"Rewind", &MainForm::command_rewind},
        {L"Stop", &MainForm::command_stop},
        {L"VolumeUp", &MainForm::command_volume_up},
        {L"VolumeDown", &MainForm::command_volume_down},
        {L"Panel", &MainForm::command_panel},
        {L"ClockMode", &MainForm::command_clock_mode},
        {L"NewBookmark", &MainForm::command_new_bookmark},
        {L"Help", &MainForm::command_help},
        {L"About", &MainForm::command_about},
        {L"#ScreenResolution#", &MainForm::command_screen_resolution},
    };
    return commands;
}

void MainForm::on_click(skinner::Control* source, const skinner::ButtonEvent& /*event*/) {
    const std::wstring command = command_of_control(source->get_id());
    if (!command.empty()) {
        on_command(command);
    }
}

// The form's own names are tried first, so an entry in the table hides an explorer command of the
// same name. Whatever matches nothing here, an empty name included, goes on to the explorer.
void MainForm::on_command(const std::wstring& command) {
    for (const NamedCommand& c : own_commands()) {
        if (command == c.name) {
            (this->*c.run)();
            return;
        }
    }
    m_explorer.execute_command(command);
}

void MainForm::on_init_menu(skinner::MenuItem& item) {
    if (item.id != L"File") {
        return;
    }
    const skinner::Properties& properties = *get_properties();
    const std::pair<const wchar_t*, bool> entries[] = {
        {L"Settings", true}, {L"Help", false}, {L"About", false}, {L"Exit", true}};
    // Each id serves twice: as the key of the translated label and as a command name in
    // own_commands, so a new entry needs both.
    for (const auto& [id, separator] : entries) {
        skinner::MenuItem child(id, properties.translate(id));
        child.separator_after = separator;
        item.children.push_back(child);
    }
}

// The settings dialog stores what it edited through the document; the form then applies the parts it
// holds itself: the key map, the turn-off times and the play mode's image.
void MainForm::command_settings() {
    const UserSettings copy = run_settings_dialog(document(), this);
    apply_button_map(copy);
    m_hardware_keys.set_unmap_when_inactive(copy.unmap_when_inactive);
    // Reads the document's settings rather than the returned copy, so it relies on the dialog
    // having stored them by now.
    apply_display_interval();
    m_mode_entry.set_image(document().get_play_mode());
    document().notify(kNothingNew);
}

// The choice follows the countdown flag that the timer sets, not the document's recording state.
// If neither recording nor playback runs, this sets the playback time and the next tick puts it
// back to 0.
void MainForm::apply_display_interval() {
    const UserSettings& settings = document().settings();
    m_power.set_interval(
        static_cast<double>(m_record_countdown ? settings.record_turn_off : settings.play_turn_off));
}

void MainForm::command_mode() {
    const int mode = (document().get_play_mode() + 1) % kPlayModes;
    document().set_play_mode(mode);
    m_mode_entry.set_image(mode);
    // The selection notice is what makes notify update the menu bar, where the mode's image sits.
    document().notify(kSelectionChanged);
}

void MainForm::command_exit() {
    close();
}

void MainForm::command_next() {
    document().play_next();
    document().notify(kNothingNew);
}

void MainForm::command_prev() {
    document().play_previous();
    document().notify(kNothingNew);
}

// One button, three cases: nothing playing starts the explorer's current item, paused playback
// resumes, running playback pauses. A paused item still counts as playing, hence the order of the
// tests.
void MainForm::command_play() {
    Document& d = document();
    if (!d.is_playing()) {
        m_explorer.play_current(false, 0);
    } else if (d.is_paused()) {
        d.resume();
    } else {
        d.pause();
    }
    d.notify(kNothingNew);
}

// Unlike command_play this never pauses. Since a paused item counts as playing, the command ends
// it instead of resuming it.
void MainForm::command_play_stop() {
    Document& d = document();
    if (d.is_playing()) {
        d.stop();
    } else {
        m_explorer.play_current(false, 0);
    }
    d.notify(kNothingNew);
}

// Shared by command_record and command_record_stop, which send the notice themselves afterwards.
void MainForm::start_recording() {
    Document& d = document();
    d.record(m_explorer.get_current_folder());
    // The file's path is asked for after record has been called, so that the explorer selects the
    // new recording and not an earlier one.
    m_explorer.select_path(d.get_record_file());
}

// Works as command_play does, with a new recording in place of the explorer's current item.
void MainForm::command_record() {
    Document& d = document();
    if (!d.is_recording()) {
        start_recording();
    } else if (d.is_paused()) {
        d.resume();
    } else {
        d.pause();
    }
    d.notify(kNothingNew);
}

void MainForm::command_record_stop() {
    Document& d = document();
    if (d.is_recording()) {
        d.stop();
    } else {
        start_recording();
    }
    d.notify(kNothingNew);
}

// Moves within the current item by a fixed step; command_rewind passes the same step with a minus
// sign.
void MainForm::command_forward() {
    document().seek_by(5.0);
    document().notify(kNothingNew);
}

void MainForm::command_rewind() {
    document().seek_by(-5.0);
    document().notify(kNothingNew);
}

void MainForm::command_stop() {
    document().stop(this);
    document().notify(kNothingNew);
}

// The sum is passed on without a limit here: 0.95 becomes 1.05. The slider then shows what
// get_volume returns, because notify reads the volume back.
void MainForm::command_volume_up() {
    document().set_volume(document().get_volume() + 0.1);
    document().notify(kVolumeChanged);
}

void MainForm::command_volume_down() {
    document().set_volume(document().get_volume() - 0.1);
    document().notify(kVolumeChanged);
}

// States 0 to 3 show exactly one panel; any other value would hide all four. A new panel needs a
// line here and a higher state count for m_mode in the constructor.
void MainForm::show_panel(int state) {
    m_explorer.set_visible(state == 0);
    m_levels.set_visible(state == 1);
    m_equalizer.set_visible(state == 2);
    m_more_controls.set_visible(state == 3);
}

void MainForm::command_panel() {
    // Takes the button's state as it stands and does not advance it.
    show_panel(m_mode.get_state());
    document().notify(kSelectionChanged);
}

void MainForm::command_clock_mode() {
    // The clock toggles when told its current state ("chkMode" checked: the remaining time is shown).
    m_clock.set_mode(!m_clock.shows_elapsed());
}

void MainForm::command_new_bookmark() {
    document().add_bookmark();
    document().notify(kNothingNew);
}

// The language file names the help page; the desktop opens it with its program for web pages. Where it
// has none (or the page is missing) the desktop says nothing, so the form does.
void MainForm::command_help() {
    // A failed opening comes back through the callback given to m_help_opener in the class, which
    // calls report_help_failure with the page.
    m_help_opener.open(L"%app_path%/" + get_properties()->translate(L"Help_link"));
}

void MainForm::report_help_failure(const std::wstring& page) {
    const skinner::Properties& properties = *get_properties();
    // The translated message carries the placeholder %src%, which is replaced by the page that did
    // not open.
    show_error_text(properties.translate(L"on_help_error_caption"),
                    replace_all(properties.translate(L"on_help_error"), L"%src%", page));
}

void MainForm::command_about() {
    show_about_box(this, *get_properties(), document().settings(), kVersionText);
    document().notify(kSelectionChanged);
}

void MainForm::command_screen_resolution() {
    const UserSettings& settings = document().settings();
    const skinner::Point screen = skinner::get_screen_size();
    // Loads the skin and language already in the settings again, this time for the new screen
    // size.
    get_properties()->reload_skin_and_language(settings.skin, language_file_path(settings),
                                               {screen.x, screen.y});
    // All four flags are set because notify skips any part whose flag is missing, and after a
    // reload each display has to be filled again.
    document().notify(kEverything);
}
