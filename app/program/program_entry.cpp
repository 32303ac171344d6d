#include "app/program/program_entry.h"

#include <cstdio>
#include <memory>

#include "app/main_form/main_form.h"
#include "app/main_form/main_skin_check.h"
#include "device/shell/hardware_button_keys.h"
#include "document/app_constants.h"
#include "document/helpers/texts.h"
#include "document/settings/dialog_properties.h"
#include "foundation/application.h"
#include "foundation/log.h"
#include "foundation/path_macros.h"
#include "foundation/path_text.h"
#include "foundation/timer.h"
#include "skinner/controls/auto_controls.h"
#include "skinner/draw/picture_files.h"
#include "skinner/forms/platform.h"
#include "skinner/skin/properties.h"

namespace {

StartedHook g_started_hook = nullptr;

skinner::ScreenSize screen_size() {
    const skinner::Point size = skinner::get_screen_size();
    return {size.x, size.y};
}

// Fits this program and screen, and has every part the main window asks for (a skin that lacks one
// would end the program at the first look-up).
bool serves_main_window(skinner::Properties& properties, skinner::ScreenSize screen) {
    if (!properties.check_version(std::wstring(app_constants::main_skin_name), screen)) {
        return false;
    }
    const std::wstring missing = missing_main_skin_part(properties.skin());
    if (!missing.empty()) {
        os::log() << L"the skin [" << properties.skin().skin_path() << L"] lacks " << missing << L"\n";
    }
    return missing.empty();
}

// The skin of the settings, else the default one; false when neither serves this program and screen.
bool load_main_skin(skinner::Properties& properties, const UserSettings& settings) {
    const skinner::ScreenSize screen = screen_size();
    properties.reload_skin(expanded_path(settings.skin), screen);
    if (serves_main_window(properties, screen)) {
        return true;
    }
    properties.reload_skin(expanded_path(std::wstring(app_constants::default_skin_path)), screen);
    return serves_main_window(properties, screen);
}

void act_on_command_line(MainForm& form, const std::wstring& command_line) {
    if (command_line == kRunAtTimeArgument) {
        form.on_copy_data(kRunAtTimeArgument);
    } else if (command_line == kHideArgument) {
        return;
    } else if (!command_line.empty()) {
        form.explorer().play_path(command_line);
    }
    form.show(true);
}

// A settings file that could not be read is said once, over the main form, from inside the main form's
// loop: the single-instance lock is released by then, so a second start is handed over while the message
// waits for its answer, and a close that comes meanwhile (Ctrl-C, the session's end) still ends the loop.
void report_unreadable_settings(MainForm& form) {
    const SettingsFileReading& reading = Document::instance()->settings_file_reading();
    if (reading.outcome == SettingsFileReading::Outcome::Read) {
        return;
    }
    const bool kept = reading.outcome == SettingsFileReading::Outcome::KeptAside;
    skinner::Properties& texts = *form.get_properties();
    form.show_error_text(
        texts.translate(L"on_settings_unreadable_caption"),
        replace_all(texts.translate(kept ? L"on_settings_unreadable" : L"on_settings_unreadable_in_place"),
                    L"%src%", file_name_of(reading.unreadable_file)));
}

class StartUpMessage : public liba::Timer::Listener {
  public:
    explicit StartUpMessage(MainForm& form) : m_form(form) { m_timer.start(0); }
    void on_timer(liba::Timer&) override { report_unreadable_settings(m_form); }

  private:
    MainForm& m_form;
    liba::Timer m_timer{*this};
};

void run_main_form(skinner::Properties& properties, const std::wstring& command_line) {
    const UserSettings& settings = Document::instance()->settings();
    properties.set_language(language_file_path(settings));
    dialog_properties().set_language(language_file_path(settings));
    auto form = std::make_unique<MainForm>(&properties, L"Main");
    act_on_command_line(*form, command_line);
    os::Application::instance()->release_single_instance();
    Document::instance()->notify(ChangeNotice(true, true, true, true));
    if (g_started_hook != nullptr) {
        g_started_hook(*form);
    }
    StartUpMessage message(*form);
    form->do_modal();
}

}  // namespace

void set_started_hook(StartedHook hook) {
    g_started_hook = hook;
}

bool hand_over_to_running_instance(os::Application& application, const std::wstring& command_line,
                                   int& exit_code) {
    if (!application.check_single_instance(command_line)) {
        return false;
    }
    exit_code = application.handover_timed_out() ? 1 : 0;
    // This start ends without a window: a person who started it from a terminal learns why.
    if (application.still_starting()) {
        std::fputs(
            "tamberlivoxen: another start of the program has not finished starting (a message of "
            "its start may be waiting for an answer); this start gives up\n",
            stderr);
    } else if (application.handover_timed_out()) {
        std::fputs("tamberlivoxen: the running program did not answer; this start gives up\n", stderr);
    }
    return true;
}

int run_program(const std::wstring& command_line) {
    os::log() << L"cmd_line[" << command_line << L"] \n";
    // What the lower layers leave to the program: pictures are checked as a skin loads, the device's
    // hardware buttons are in the registry, and skin forms create their template controls.
    const skinner::ScopedSkinPictureLoader picture_check = skinner::install_skin_picture_check();
    device::write_default_hardware_button_keys();
    skinner::AutoControlsInstalled auto_controls;
    {
        Document document;
        {
            skinner::Properties properties;
            if (load_main_skin(properties, document.settings())) {
                run_main_form(properties, command_line);
            } else {
                skinner::show_message_box(nullptr, L"Warning",
                                          L"Skin not found or it is incompatible with this version of "
                                          L"Tamberlivoxen");
            }
        }
    }
    // The document's last stop may still have shown a wait form of the dialog skin.
    destroy_dialog_properties();
    return 0;
}
