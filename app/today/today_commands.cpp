/*
 * Carries out the commands the Today peer sends, on the document and the main window. Except for
 * the status request, each goes through run(), which pops one text from the shared area, cuts it
 * into fields of fixed widths, shows the window if the last field asks for it and calls the
 * action. finish() then notifies the document's listeners and pushes the action's result for the
 * peer. A handler's return value says only whether the exchange itself worked; whether the action
 * succeeded is in the pushed flag.
 */
#include "app/today/today_commands.h"

#include <cmath>
#include <optional>
#include <vector>

#include "app/today/today_constants.h"
#include "app/today/today_fields.h"
#include "audio/chains/record_chains.h"
#include "device/system/file_system.h"
#include "document/document.h"
#include "foundation/path_macros.h"

namespace today {
namespace {

using Fields = std::vector<std::wstring>;

bool names_entry(const std::wstring& path) {
    return device::entry_facts(path).has_value();
}

bool names_file(const std::wstring& path) {
    // A folder or a missing entry gives false, so play() refuses both before the player sees the
    // path.
    const auto facts = device::entry_facts(path);
    return facts.has_value() && (facts->attributes & device::file_attribute::directory) == 0;
}

// The file the document plays or records now: a recording grows under a temporary name, so its path
// may not name anything yet.
bool is_busy_path(Document& document, const std::wstring& path) {
    return (document.is_recording() && document.get_record_file() == path) ||
           ((document.is_playing() || document.is_recording()) && document.get_current_file() == path);
}

// The three wave codecs share code 1, mp3 has 2, and any other name gives 0. The comparison is
// case-sensitive.
int32_t format_code_of(const std::wstring& name) {
    if (name == L"PCM" || name == L"ADPCM" || name == L"GSM") {
        return 1;
    }
    return name == L"mp3" ? 2 : 0;
}

}  // namespace

TodayStatus status_of(Document& document) {
    TodayStatus status;
    const bool playing = document.is_playing();
    // Playing takes precedence, so exactly one branch applies. The states are 2 playing, 3
    // recording, 4 playing but paused and 5 recording but paused; when idle, the status keeps its
    // initial values.
    const bool recording = !playing && document.is_recording();
    if (playing || recording) {
        const bool paused = document.is_paused();
        status.state = playing ? (paused ? 4 : 2) : (paused ? 5 : 3);
        status.file = document.get_current_file();
        status.length = document.get_length();
        status.position = document.get_position();
        status.format_code = format_code_of(document.get_format_name());
        status.sample_rate = document.get_sample_rate();
        status.bits_per_sample = document.get_bits_per_sample();
        status.bit_rate_kbps = document.get_bit_rate_kbps();
        status.stereo = document.is_stereo() ? 1 : 0;
    }
    const double ms = document.get_position_seconds() * 1000.0;
    // Converting a double that does not fit an int32_t is undefined, so NaN, infinity and negative
    // values become 0 and large ones stop at 2147483647, about 24.8 days. A position of 1.5
    // seconds gives 1500.
    status.elapsed_ms = std::isfinite(ms) && ms > 0 ? static_cast<int32_t>(std::fmin(ms, 2147483647.0)) : 0;
    return status;
}

// The lambdas hold a bare pointer to this object, so it must live as long as the receiver may call
// them.
void TodayCommands::register_all(TodayReceiver& receiver) {
    receiver.register_command(kPlay, [this] { return play(); });
    receiver.register_command(kRecord, [this] { return record(); });
    receiver.register_command(kRecordOverwrite, [this] { return record_overwrite(); });
    receiver.register_command(kRecordAppend, [this] { return record_append(); });
    receiver.register_command(kRecordInsert, [this] { return record_insert(); });
    receiver.register_command(kPauseResume, [this] { return pause_resume(); });
    receiver.register_command(kStop, [this] { return stop(); });
    receiver.register_command(kStatus, [this] { return status(); });
    receiver.register_command(kPlayStep, [this] { return play_step(); });
}

int32_t TodayCommands::finish(bool result) {
    // The listeners are told before the result is pushed, whether the action succeeded or not.
    m_document.notify(ChangeNotice(false, false, false, false));
    return save_flag(m_area, result) ? 1 : 0;
}

template <class Action>
int32_t TodayCommands::run(const std::vector<std::size_t>& widths, Action action) {
    // Without a text there is no request to answer, so nothing is pushed. A text that does not
    // split into the widths is answered with false, and neither the action nor the notification
    // runs.
    std::wstring text;
    if (!load_text(m_area, text)) {
        return 0;
    }
    const std::optional<Fields> fields = split_fields(text, widths);
    if (!fields) {
        return save_flag(m_area, false) ? 1 : 0;
    }
    // The flag is read from the last field, so every list of widths passed to run() has to end
    // with kFlagWidth. The window appears before the action starts.
    if (is_show_flag(fields->back())) {
        m_target.show_window(true);
    }
    return finish(action(*fields));
}

int32_t TodayCommands::play() {
    return run({kPathWidth, kFlagWidth}, [this](const Fields& f) {
        // An empty path asks for the entry that is current in the window; a path that names no
        // file is answered with false.
        if (f[0].empty()) {
            return m_target.play_current();
        }
        return names_file(f[0]) && m_target.play_path(f[0]);
    });
}

int32_t TodayCommands::record() {
    return run({kPathWidth, kNumberWidth, kFlagWidth}, [this](const Fields& f) {
        bool result = false;
        // An empty path records into the documents folder in a file the document names itself, and
        // the number field is ignored. Otherwise that number selects the format, and an unknown
        // one is refused like an existing or busy path.
        if (f[0].empty()) {
            result = m_document.record(expand_path_macros(L"%my_documents%"));
        } else if (const auto format = today_recording_format(parse_number_field(f[1]));
                   format && !names_entry(f[0]) && !is_busy_path(m_document, f[0])) {
            // Only a new file: the chain is made before the document stops what it does, and making
            // it empties the file it names.
            ::RecordingFormat wanted{format->codec, format->channels, format->bits, format->sample_rate,
                                     format->bit_rate};
            result = m_document.record_to_chain(
                audio::create_record_chain(f[0], wanted.codec, wanted.channels, wanted.bits,
                                           wanted.sample_rate, wanted.bit_rate, false),
                f[0], wanted);
        } else {
            return false;
        }
        // The document is asked for the path because in the first case the peer gave none. A
        // refused request has returned already, so it leaves the selection alone.
        m_target.select_path(m_document.get_record_file());
        return result;
    });
}

int32_t TodayCommands::record_overwrite() {
    return run({kPathWidth, kFlagWidth}, [this](const Fields& f) {
        // The document acts first and its result is kept, then the file is selected whether or not
        // recording began. Append and insert follow the same order.
        const bool result = m_document.record_overwrite(f[0]);
        m_target.select_path(f[0]);
        return result;
    });
}

int32_t TodayCommands::record_append() {
    return run({kPathWidth, kFlagWidth}, [this](const Fields& f) {
        const bool result = m_document.record_append(f[0]);
        m_target.select_path(f[0]);
        return result;
    });
}

int32_t TodayCommands::record_insert() {
    return run({kPathWidth, kNumberWidth, kFlagWidth}, [this](const Fields& f) {
        const bool result = m_document.record_insert(f[0], parse_number_field(f[1]));
        m_target.select_path(f[0]);
        return result;
    });
}

int32_t TodayCommands::pause_resume() {
    return run({kFlagWidth}, [this](const Fields&) {
        // One command serves both ways, and the document's state at this moment decides which; the
        // peer need not know it.
        return m_document.is_paused() ? m_document.resume() : m_document.pause();
    });
}

int32_t TodayCommands::stop() {
    return run({kFlagWidth}, [this](const Fields&) { return m_document.stop(nullptr); });
}

int32_t TodayCommands::play_step() {
    return run({kNumberWidth, kFlagWidth},
               [this](const Fields& f) { return m_document.play_step(parse_number_field(f[0])); });
}

int32_t TodayCommands::status() {
    bool show = false;
    // This request is a lone flag instead of a text with fields, so it does not go through run(),
    // and as it changes nothing in the document no listener is notified.
    if (!load_flag(m_area, show)) {
        return 0;
    }
    if (show) {
        m_target.show_window(true);
    }
    // The area is a stack, so the peer pops the flag first and then the status beneath it. If the
    // status cannot be pushed, the flag is not pushed either and the result is 0.
    return save_status(m_area, status_of(m_document)) && save_flag(m_area, true) ? 1 : 0;
}

}  // namespace today
