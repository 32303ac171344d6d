/*
 * Joins the playback and recording pipelines to the state the views show. The constructor loads
 * the settings, links both PCM chains and applies the stored levels; the destructor stops, unlinks
 * the player and saves. Most getters ask the play chain while playing, else the recorder side
 * while recording, else return a neutral value. Changes collect in a pending notice until `notify`
 * hands it to the registered views. There is one document at a time, and it must exist before the
 * first view.
 */
#include "document/document.h"

#include <cmath>

#include "audio/pipeline/connect.h"
#include "document/associations/file_associations.h"
#include "foundation/fatal.h"
#include "foundation/file_info.h"
#include "foundation/path_macros.h"
#include "foundation/path_text.h"

namespace {

// Set while a document exists; views register and unregister through it.
Document* g_document = nullptr;

}  // namespace

Document* Document::instance() {
    return g_document;
}

Document::Document() {
    // All flags start set, so the first `notify` makes each view refresh completely.
    m_pending_notice = ChangeNotice(true, true, true, true);
    if (g_document != nullptr) {
        fatal(L"Document::Document()", L"Document is already instantiated");
    }
    g_document = this;
    m_settings_file = read_settings_file(m_settings, settings_file_path());
    // Takes back the types the user gave the program that another program has taken meanwhile; a type
    // the user never opted in to is not touched.
    associate_file_types(m_settings, !m_settings.associate_wav_cmd.empty(),
                         !m_settings.associate_mp3_cmd.empty(), !m_settings.associate_m3u_cmd.empty(),
                         !m_settings.associate_ogg_cmd.empty(), !m_settings.associate_wma_cmd.empty());

    apply_equalizers();
    // Order matters: the meter sits behind the level filter, so it measures what the player gets.
    audio::connect<audio::PCMData>(&m_fast_play, &m_stretch_filter);
    audio::connect<audio::PCMData>(&m_stretch_filter, &m_level_filter);
    audio::connect<audio::PCMData>(&m_level_filter, &m_level_meter);
    audio::connect<audio::PCMData>(&m_level_meter, &m_player);

    // The muter comes first, so muted input reaches the meters and the queue alike.
    audio::connect<audio::PCMData>(&m_muter, &m_record_level_control);
    audio::connect<audio::PCMData>(&m_record_level_control, &m_record_level_meter);
    audio::connect<audio::PCMData>(&m_record_level_meter, &m_time_meter);
    audio::connect<audio::PCMData>(&m_time_meter, &m_active_buffer);

    m_record_level_meter.set_threshold(m_settings.vas);
    set_volume(m_settings.volume);  // a settings file's volume out of range is stored in range
    m_muter.set_muted(!m_settings.input_on);
    m_pending_notice.state_changed = true;
    set_input(m_settings.input);
    m_record_level_meter.set_threshold(m_settings.vas);
    set_speed(m_settings.speed, m_settings.pitch_lock);
    apply_level_filter();
}

Document::~Document() {
    stop(nullptr);
    audio::connect<audio::PCMData>(&m_level_meter, nullptr);
    set_settings(m_settings);
    // Cleared before the members go, so a view destroyed later finds no document and skips
    // unregistering.
    g_document = nullptr;
    // The members go in reverse order. Nothing is left for the audio threads to reach: the player pulls
    // nothing once the level meter is unlinked, the recorder is gone and the queue has no chain.
}

// Also called with `m_settings` itself, which skips the copy but still saves, rebuilds the play
// order and reschedules.
void Document::set_settings(const UserSettings& settings) {
    m_pending_notice.state_changed = true;
    if (&settings != &m_settings) {
        m_settings = settings;
    }
    // The result of reading the file at the start decides whether it may be overwritten.
    if (m_settings_file.may_save()) {
        m_settings.save(expanded_path(settings_file_path()));
    }
    m_play_order.rebuild(m_settings.mode);
    reschedule();
}

void Document::set_play_enabled(bool enabled) {
    m_play_enabled = enabled;
    m_pending_notice.state_changed = true;
}

void Document::set_record_enabled(bool enabled) {
    m_record_enabled = enabled;
    m_pending_notice.state_changed = true;
}

// While recording, the recorder, the queue and the writer, if there is one, must all be healthy.
// When idle, a play request that is still pending without a playing chain counts as not ok.
bool Document::is_ok() {
    if (is_recording()) {
        audio::FileWriter* writer = m_record_chain ? m_record_chain->get_file_writer() : nullptr;
        return m_recorder->is_ok() && m_active_buffer.is_accepting() && (writer == nullptr || writer->is_ok());
    }
    if (is_playing()) {
        return m_play_chain->get_reader()->is_open();
    }
    return !m_play_requested;
}

// Reading clears the flag, so each failure is reported once.
bool Document::take_recording_failure() {
    const bool failed = m_recording_failed;
    m_recording_failed = false;
    return failed;
}

std::wstring Document::get_current_file() const {
    // A requested file counts as current before its playback has begun.
    if (is_playing() || m_play_requested) {
        return m_current_item.path;
    }
    if (is_recording()) {
        return m_record_file;
    }
    return L"";
}

std::wstring Document::get_title() const {
    return is_playing() || is_recording() ? m_title : L"";
}

std::wstring Document::get_format_name() {
    if (is_playing()) {
        return m_play_chain->get_codec_name();
    }
    if (is_recording() && m_record_chain) {
        return m_record_chain->get_codec_name();
    }
    return m_settings.codec;
}

int Document::get_sample_rate() {
    if (is_playing()) {
        return m_play_chain->get_reader()->get_sample_rate();
    }
    return is_recording() ? m_recorder->get_sample_rate() : 0;
}

int Document::get_bits_per_sample() {
    if (is_playing()) {
        return m_play_chain->get_reader()->get_bits_per_sample();
    }
    return is_recording() ? m_recorder->get_bits_per_sample() : 0;
}

bool Document::is_stereo() {
    if (is_playing()) {
        return m_play_chain->get_reader()->get_channels() == 2;
    }
    return is_recording() && m_recorder->get_channels() == 2;
}

// While recording the coded rate is the encoder's; a chain without an encoder, or one that has not seen
// its first block yet, counts with the rate of the PCM the recorder delivers.
int Document::get_bit_rate_kbps() {
    if (is_playing()) {
        return m_play_chain->get_reader()->get_bitrate() / 1000;
    }
    if (!is_recording()) {
        return 0;
    }
    audio::Encoder* encoder = m_record_chain ? m_record_chain->get_encoder() : nullptr;
    const int rate = encoder != nullptr ? encoder->get_bitrate() : 0;
    // Integer division drops the fraction: 1411200 bit/s shows as 1411.
    return (rate > 0 ? rate : m_recorder->get_bitrate()) / 1000;
}

std::wstring Document::get_sample_rate_text() {
    if (!is_playing() && !is_recording()) {
        return L"";
    }
    // Whole kilohertz only: 44100 gives "44kHz" and 22050 gives "22kHz".
    return std::to_wstring(get_sample_rate() / 1000) + L"kHz";
}

std::wstring Document::get_bits_text() {
    if (!is_playing() && !is_recording()) {
        return L"";
    }
    return std::to_wstring(get_bits_per_sample()) + L"bit";
}

std::wstring Document::get_bit_rate_text() {
    if (!is_playing() && !is_recording()) {
        return L"";
    }
    return std::to_wstring(get_bit_rate_kbps()) + L"kbps";
}

double Document::get_position_seconds() {
    if (is_playing()) {
        return m_play_chain->get_reader()->get_position_seconds();
    }
    return is_recording() ? m_time_meter.get_time() : 0.0;
}

int Document::get_length() {
    if (is_playing()) {
        return m_play_chain->get_reader()->get_length();
    }
    if (is_recording() && m_record_chain && m_record_chain->get_file_writer() != nullptr) {
        return m_record_chain->get_file_writer()->get_length();
    }
    return 0;
}

int Document::get_position() {
    if (is_playing()) {
        return m_play_chain->get_reader()->get_position();
    }
    // Recording appends, so the position is the length written so far.
    return is_recording() ? get_length() : 0;
}

double Document::get_progress() {
    if (!is_playing()) {
        return 0.0;
    }
    const int length = get_length();
    // An empty file would otherwise divide by zero; the casts keep the fraction that integer
    // division would lose.
    return length == 0 ? 0.0 : double(get_position()) / double(length);
}

double Document::get_remaining_seconds() {
    if (is_playing()) {
        audio::FileReader* reader = m_play_chain->get_reader();
        return reader->get_length_seconds() - reader->get_position_seconds();
    }
    if (!is_recording()) {
        return 0.0;
    }
    const int kbps = get_bit_rate_kbps();
    if (kbps <= 0) {
        return 0.0;
    }
    // Free bytes over bits per second, times 8: 16,000,000 bytes at 128 kbps leave 1000 seconds. A
    // rate below 1 kbps has already returned 0.
    return os::disk_free_space(parent_folder_of(m_record_file)) / (kbps * 1000.0) * 8.0;
}

// Registers the view for notices, so constructing one without a document is fatal.
Document::View::View() {
    Document* document = Document::instance();
    if (document == nullptr) {
        fatal(L"Document::View::View()", L"a view needs the document");
    }
    document->m_views.push_back(this);
}

Document::View::~View() {
    if (Document* document = Document::instance()) {
        std::erase(document->m_views, this);
    }
}

// A flag is set for the views if either the caller or the pending notice has it; the file to
// select comes from the pending notice.
void Document::notify(const ChangeNotice& notice) {
    ChangeNotice merged(notice.selection_changed || m_pending_notice.selection_changed,
                        notice.position_changed || m_pending_notice.position_changed,
                        notice.state_changed || m_pending_notice.state_changed,
                        notice.volume_changed || m_pending_notice.volume_changed);
    merged.text = m_pending_notice.text;
    // Emptied before the views are told, so changes they cause in the meantime are kept for the
    // next call.
    m_pending_notice = ChangeNotice();
    // A copy: a view may close (and so unregister) another while it is being told.
    const std::vector<View*> views = m_views;
    // Each pointer is looked up in the live list before use, as a view closed during the loop
    // would dangle in the copy. A view registered during the loop waits for the next notice.
    for (View* view : views) {
        if (std::find(m_views.begin(), m_views.end(), view) != m_views.end()) {
            view->notify(merged);
        }
    }
}
