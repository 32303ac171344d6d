/*
 * Builds the main window from the skin's named controls and keeps it in step with the document. A
 * moved slider goes into the document first, and the notice sent after it comes back through
 * notify, which reads the document again and redraws just the parts whose flags are set. Text
 * passed on by another start of the program arrives in on_copy_data, which may play a path or
 * toggle a recording and, unless told to stay hidden, brings the window forward through
 * show_window.
 */
#include "app/main_form/main_form.h"

#include "app/main_form/explorer_dialogs.h"

#include "device/screen/screen.h"
#include "device/shell/shell.h"
#include "device/window/window.h"
#include "foundation/log.h"

namespace {

// The form's own texts and its time, elapsed and remaining, from the document.
std::wstring format_text(Document& document) {
    // A sample rate of 0 stands for no known format, so the label goes blank instead of joining
    // three texts that mean nothing.
    if (document.get_sample_rate() == 0) {
        return L"";
    }
    return document.get_sample_rate_text() + L" " + document.get_bits_text() + L" " +
           document.get_bit_rate_text();
}

}  // namespace

void show_device_screen() {
    // With no current shell there is no screen to map, and the call does nothing.
    if (device::Shell* shell = device::Shell::current()) {
        shell->screen().backend().set_mapped(true);
    }
}

// The leading numbers are state counts: 4 for m_mode, matching the states 0 to 3 that show_panel
// knows, and 2 for m_play and m_record, which notify switches between 0 and 1.
MainForm::MainForm(skinner::Properties* properties, const std::wstring& form_name)
    : skinner::Form(nullptr, properties, form_name),
      m_explorer(this, L"PanelFileExplorer", 0, make_explorer_dialogs(this)),
      m_levels(this, L"PanelLevels"),
      m_equalizer(this, L"PanelEqualizer"),
      m_more_controls(this, L"PanelMoreControls"),
      m_new_mark(this, L"btnNewMark"),
      m_rewind(this, L"btnRewind"),
      m_forward(this, L"btnForward"),
      m_play(2, this, L"btnPlay"),
      m_record(2, this, L"btnRecord"),
      m_stop(this, L"btnStop"),
      m_output(this, L"pbOutput"),
      m_position(this, L"pbPosition"),
      m_mode(4, this, L"btnMode"),
      m_rec_flash(this, L"checkRec"),
      m_play_flash(this, L"checkPlay"),
      m_stereo(this, L"checkStereo"),
      m_speed(this, L"frmSpeed"),
      m_vas(this, L"checkVAS"),
      m_info(this, L"frmInfo"),
      m_title(this, L"frmTitle"),
      m_clock(this, L"Clock"),
      m_clock_mode(this, L"btnClockMode"),
      m_menu(this, L"MainMenu"),
      m_file_entry(this, L"File", L"File", 1),
      m_mode_entry(this, L"Mode", L"", 2),
      m_hardware_keys(this),
      m_power(this) {
    show(false);
    m_vas.set_enabled(false);
    m_speed.set_enabled(false);
    m_stereo.set_enabled(false);
    show_panel(0);
    const UserSettings& settings = Document::instance()->settings();
    // This interval is provisional: the first timer tick that finds nothing playing or recording
    // sets it to 0.
    m_power.set_interval(static_cast<double>(settings.play_turn_off));
    m_hardware_keys.set_unmap_when_inactive(settings.unmap_when_inactive);
    // The id must be kept, because on_timer_broadcast compares each tick with it to tell the
    // form's own timer from others.
    m_timer_id = start_timer(0.2);
    apply_button_map(settings);
    m_mode_entry.set_image(Document::instance()->get_play_mode());
    m_mode_entry.set_separator(true);
    init_today_link();
}

MainForm::~MainForm() = default;

void MainForm::notify(const ChangeNotice& notice) {
    Document& document = *Document::instance();
    const bool playing = document.is_playing();
    const bool recording = document.is_recording();
    if (notice.selection_changed || notice.state_changed) {
        m_explorer.update_menu_bar(&m_menu);
    }
    if (notice.state_changed) {
        const bool paused = document.is_paused();
        m_title.set_text(document.get_title());
        m_vas.set_checked(document.is_vas_on());
        m_play_flash.set_flashing(playing);
        m_stereo.set_checked(document.is_stereo());
        m_rec_flash.set_flashing(recording);
        m_speed.set_speed(document.get_speed());
        m_new_mark.set_enabled(playing || recording);
        m_rewind.set_enabled(document.has_previous());
        m_forward.set_enabled(document.has_next());
        m_stop.set_enabled(playing || recording);
        // Stays enabled during playback whatever can_play says, since the same button then pauses
        // and resumes. The record button follows the same rule.
        m_play.set_enabled(playing || document.can_play());
        // State 1 means running. Stopped and paused both give 0, so a paused item shows the same
        // button as no item at all.
        m_play.set_state(playing && !paused ? 1 : 0);
        m_record.set_enabled(recording || document.can_record());
        m_record.set_state(recording && !paused ? 1 : 0);
    }
    if (notice.position_changed || notice.state_changed) {
        m_info.set_text(format_text(document));
        // Bookmarks are drawn during playback only; the null pointer leaves the slider without
        // them while recording or stopped.
        m_position.set_bookmarks(playing ? &document.bookmarks() : nullptr, document.get_length());
        m_position.set_position(document.get_progress());
        m_clock.show_time(document.get_position_seconds(), document.get_remaining_seconds());
    }
    // A state change alone does not move the volume slider, so code that sets the volume has to
    // send a volume notice too.
    if (notice.volume_changed) {
        m_output.set_position(document.get_volume());
    }
}

void MainForm::show_window(bool show) {
    // Calls that change nothing skip the base class. On becoming visible, the selection notice
    // makes notify rebuild the menu bar.
    if (is_window_visible() != show) {
        skinner::Form::show(show);
        if (show) {
            Document::instance()->notify(kSelectionChanged);
        }
    }
    // Runs even if the window was visible already, as it may be behind another window or on an
    // unmapped screen.
    if (show) {
        show_device_screen();
        device::set_foreground_window(get_window());
    }
    const skinner::Point size = get_size();
    const skinner::Point position = get_window_position();
    os::log() << L"Size =" << size.x << L" " << size.y << L"\n";
    os::log() << L"Position =" << position.x << L" " << position.y << L"\n";
}

void MainForm::on_value_changed(skinner::Control* source, double value) {
    Document& document = *Document::instance();
    if (source == &m_output) {
        document.set_volume(value);
        document.notify(kVolumeChanged);
    } else if (source == &m_position) {
        // The slider's value is a fraction of the whole length, not a time.
        document.seek_to_fraction(value);
        document.notify(kPositionChanged);
    }
}

void MainForm::on_copy_data(const std::wstring& text) {
    Document& document = *Document::instance();
    // A scheduled start can yield no recording; the empty path is then not selected, but the
    // window still comes up below.
    if (text == L"AppRunAtTime") {
        const std::wstring recording = document.on_scheduled_start();
        if (!recording.empty()) {
            m_explorer.select_path(recording);
        }
    } else if (text == L"-hide") {
        // Leaves before show_window, the base class call and the full notice, so the window stays
        // as it is.
        return;
    } else if (!text.empty()) {
        m_explorer.play_path(text);
    } else if (device::get_foreground_window() == get_window()) {
        if (document.is_recording()) {
            document.stop();
        } else if (m_power.is_display_on()) {
            on_command(L"Record");
        }
    }
    show_window(true);
    skinner::Form::on_copy_data(text);
    document.notify(ChangeNotice(true, true, true, true));
}
