#pragma once
// The program's main window: the skin form "Main" with the transport buttons, the position and volume
// sliders, the title, format and time displays, the menu bar and one of four panels at a time. It is a
// view of the document and redraws from it on every notice; it turns clicks, menu choices, hardware
// buttons and keys into command names (one dispatcher, `on_command`), runs the 0.2 s timer that drives
// the document's periodic work, and takes the command line of a second start of the program.
//
// main_form.cpp: construction, the view, the sliders and the second start.
// main_form_commands.cpp: the commands and the "File" menu. main_form_timer.cpp: the timer.
// main_form_keys.cpp: hardware buttons and the joystick.
#include <memory>
#include <string>
#include <vector>

#include "app/controls/control_clock.h"
#include "app/controls/control_flash.h"
#include "app/controls/control_progress_bookmarks.h"
#include "app/controls/control_speed.h"
#include "app/panels/panel_equalizer.h"
#include "app/panels/panel_levels.h"
#include "app/panels/panel_more_controls.h"
#include "app/today/today_commands.h"
#include "app/today/today_link.h"
#include "document/document.h"
#include "explorer/panel_file_explorer.h"
#include "foundation/document_opener.h"
#include "skinner/controls/control_button.h"
#include "skinner/controls/control_button_multistate.h"
#include "skinner/controls/control_check_box.h"
#include "skinner/controls/control_frame.h"
#include "skinner/controls/control_progress.h"
#include "skinner/forms/form.h"
#include "skinner/forms/hardware_keys.h"
#include "skinner/forms/power_manager.h"
#include "skinner/menus/control_menu_main.h"
#include "skinner/menus/menu_main_button.h"

// A program started hidden has its screen off the desktop; showing the main form shows it.
void show_device_screen();

// The file explorer's place in the main form.
using MainExplorerPanel = PanelFileExplorer;

class MainForm : public skinner::Form, public Document::View {
  public:
    MainForm(skinner::Properties* properties, const std::wstring& form_name);
    ~MainForm() override;

    void show_window(bool show);
    void notify(const ChangeNotice& notice) override;

    void on_click(skinner::Control* source, const skinner::ButtonEvent& event) override;
    void on_command(const std::wstring& command) override;
    void on_value_changed(skinner::Control* source, double value) override;
    void on_init_menu(skinner::MenuItem& item) override;
    bool on_keydown(skinner::Key key) override;
    void on_timer_broadcast(int timer_id) override;
    void on_copy_data(const std::wstring& text) override;

    void apply_button_map(const UserSettings& settings);
    // A message over the main form in the dialog skin's error form (in the shell's message box when
    // there is no dialog skin); returns when the user has closed it.
    void show_error_text(const std::wstring& caption, const std::wstring& text);

    MainExplorerPanel& explorer() { return m_explorer; }
    PanelLevels& levels_panel() { return m_levels; }
    PanelEqualizer& equalizer_panel() { return m_equalizer; }
    PanelMoreControls& more_controls_panel() { return m_more_controls; }
    ControlClock& clock() { return m_clock; }
    skinner::ControlButtonMultistate& play_button() { return m_play; }
    skinner::ControlButtonMultistate& record_button() { return m_record; }
    skinner::ControlButtonMultistate& panel_button() { return m_mode; }
    skinner::ControlButton& stop_button() { return m_stop; }
    skinner::ControlProgress& volume_slider() { return m_output; }
    skinner::ControlFrame& info_text() { return m_info; }
    skinner::ControlFrame& title_text() { return m_title; }
    skinner::MenuMainButton& mode_entry() { return m_mode_entry; }
    skinner::HardwareKeys& hardware_keys() { return m_hardware_keys; }
    skinner::PowerManager& power_manager() { return m_power; }
    bool play_countdown_armed() const { return m_play_countdown; }
    bool record_countdown_armed() const { return m_record_countdown; }
    int timer_id() const { return m_timer_id; }

  private:
    // Commands (main_form_commands.cpp), one operation per command name.
    using Command = void (MainForm::*)();
    struct NamedCommand {
        const wchar_t* name;
        Command run;
    };
    static const std::vector<NamedCommand>& own_commands();
    void command_settings();
    void command_mode();
    void command_exit();
    void command_next();
    void command_prev();
    void command_play();
    void command_play_stop();
    void command_record();
    void command_record_stop();
    void command_forward();
    void command_rewind();
    void command_stop();
    void command_volume_up();
    void command_volume_down();
    void command_panel();
    void command_clock_mode();
    void command_new_bookmark();
    void command_help();
    void report_help_failure(const std::wstring& page);
    void command_about();
    void command_screen_resolution();
    void start_recording();
    void show_panel(int state);
    // The display interval that fits what the program does now.
    void apply_display_interval();

    // The timer's steps (main_form_timer.cpp).
    void on_own_timer();
    void report_recording_failure();
    void report_ended_recording_failure();
    void report_playback_failure();
    void show_error(const std::wstring& caption_key, const std::wstring& text_key);

    MainExplorerPanel m_explorer;
    PanelLevels m_levels;
    PanelEqualizer m_equalizer;
    PanelMoreControls m_more_controls;
    int m_timer_id = 0;
    skinner::ControlButton m_new_mark;
    skinner::ControlButton m_rewind;
    skinner::ControlButton m_forward;
    skinner::ControlButtonMultistate m_play;
    skinner::ControlButtonMultistate m_record;
    skinner::ControlButton m_stop;
    skinner::ControlProgress m_output;
    ControlProgressBookmarks m_position;
    skinner::ControlButtonMultistate m_mode;
    ControlFlash m_rec_flash;
    ControlFlash m_play_flash;
    skinner::ControlCheckBox m_stereo;
    ControlSpeed m_speed;
    skinner::ControlCheckBox m_vas;
    skinner::ControlFrame m_info;
    skinner::ControlFrame m_title;
    ControlClock m_clock;
    skinner::ControlButton m_clock_mode;
    skinner::ControlMenuMain m_menu;
    skinner::MenuMainSubMenu m_file_entry;
    skinner::MenuMainButton m_mode_entry;
    skinner::HardwareKeys m_hardware_keys;
    skinner::PowerManager m_power;
    bool m_play_countdown = false;
    bool m_record_countdown = false;
    DocumentOpener m_help_opener{[this](const std::wstring& page) { report_help_failure(page); }};

    // The Today link (main_form_today.cpp): the commands of the Today-screen peer run on this form.
    class TodayTargetOfForm : public today::TodayTarget {
      public:
        explicit TodayTargetOfForm(MainForm& form) : m_form(form) {}
        void show_window(bool show) override { m_form.show_window(show); }
        void select_path(const std::wstring& path) override { m_form.m_explorer.select_path(path); }
        bool play_current() override { return m_form.m_explorer.play_current(false, 0); }
        bool play_path(const std::wstring& path) override { return m_form.m_explorer.play_path(path); }

      private:
        MainForm& m_form;
    };
    void init_today_link();
    TodayTargetOfForm m_today_target{*this};
    std::unique_ptr<today::TodayCommands> m_today_commands;
    today::TodayReceiver m_today_link;  // after the commands: it goes first
};
