// The main form's 0.2 s timer: the document's periodic work, failed recordings and unplayable files,
// and the display turn-off countdown that fits what the program does.
#include "app/main_form/main_form.h"
#include "device/system/idle_timer.h"
#include "document/helpers/file_names.h"
#include "document/settings/dialog_properties.h"
#include "explorer/file_operations/error_form.h"
#include "foundation/log.h"
#include "skinner/skin/properties.h"

namespace {

const ChangeNotice kNothingNew;

}  // namespace

void MainForm::on_timer_broadcast(int timer_id) {
    if (timer_id != 0 && timer_id == m_timer_id) {
        on_own_timer();
    }
    skinner::Form::on_timer_broadcast(timer_id);
}

void MainForm::on_own_timer() {
    Document& document = *Document::instance();
    os::log() << L"MainForm::on_timer_broadcast\n";
    if (document.is_playing() || document.is_recording()) {
        device::reset_system_idle_timer();
    }
    // A tick that arrives while a form opened below runs its own loop finds no match.
    const int own_id = m_timer_id;
    m_timer_id = 0;
    const UserSettings& settings = document.settings();
    if (document.is_recording()) {
        report_recording_failure();
        if (!m_record_countdown) {
            m_power.set_interval(static_cast<double>(settings.record_turn_off));
            m_power.restart_inactivity_clock();
            m_record_countdown = true;
            m_play_countdown = false;
        }
    } else if (!document.is_playing()) {
        m_power.set_interval(0);
        m_power.restart_inactivity_clock();
        m_record_countdown = false;
        m_play_countdown = false;
    } else if (!m_play_countdown) {
        m_power.set_interval(static_cast<double>(settings.play_turn_off));
        m_power.restart_inactivity_clock();
        m_play_countdown = true;
        m_record_countdown = false;
    }
    if (!document.is_recording()) {
        report_playback_failure();
    }
    document.on_timer();
    report_ended_recording_failure();
    m_timer_id = own_id;
}

// A recorder or writer that failed: the recording pauses, the error shows, then it stops, keeping
// what it recorded.
void MainForm::report_recording_failure() {
    Document& document = *Document::instance();
    if (document.is_ok()) {
        return;
    }
    document.pause();
    document.notify(kNothingNew);
    show_error(L"on_recording_error_caption", L"on_recording_error");
    document.stop(this);
    document.take_recording_failure();  // said already
    document.notify(kNothingNew);
}

// A recording that ended without its file getting everything, where the failure came too late for the
// check above: the writer failed between that check and the tick, which stopped it, or the last write
// of a stop fell short. It has stopped already; the error still shows, once.
void MainForm::report_ended_recording_failure() {
    if (Document::instance()->take_recording_failure()) {
        show_error(L"on_recording_error_caption", L"on_recording_error");
    }
}

// An item that failed to open stops playback; only a WMA file says why (no WMA decoder here).
void MainForm::report_playback_failure() {
    Document& document = *Document::instance();
    if (document.is_ok()) {
        return;
    }
    if (file_extension(document.get_current_file()) == L"wma") {
        show_error(L"NO_WMA_CAPTION", L"NO_WMA");
    }
    document.stop();
}

// The dialog skin's error form; without a dialog skin the same texts show in the shell's message box.
void MainForm::show_error(const std::wstring& caption_key, const std::wstring& text_key) {
    show_error_text(get_properties()->translate(caption_key), get_properties()->translate(text_key));
}

void MainForm::show_error_text(const std::wstring& caption, const std::wstring& text) {
    skinner::Properties& dialogs = dialog_properties();
    if (!dialogs.skin().is_valid()) {
        skinner::show_message_box(this, caption, text);
        return;
    }
    ErrorForm form(this, &dialogs);
    ErrorForm::set_text(form, caption, text);
    form.do_modal();
}
