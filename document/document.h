#pragma once
// The one model object of the program. It owns the whole audio graph (the playback path from a play
// chain to the player, the recording path from the recorder to the record chain), the user settings,
// the play list with its play order, the bookmarks of the current file and the views to notify. Every
// window reaches it through `Document::instance`.
//
// Playback path, linked once by the constructor:
//   null_processor -> [active equalizer bands 1, 2, 3] -> fast_play -> stretch_filter -> level_filter
//   -> level_meter -> player
// and the play chain's provider -> null_processor while an item plays.
// Recording path, linked once by the constructor:
//   muter -> record_level_control -> record_level_meter -> time_meter -> active_buffer
// and, while recording, recorder -> muter and active_buffer -> the record chain's consumer.
//
// Operations do not notify the views themselves: they mark flags in a pending notice, and the caller
// (or the tick) calls `notify` once after what it did.
//
// Threads: every operation runs on the UI thread. The player, recorder and recording queue run threads
// of their own; the document reaches them only through their locked operations.
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "audio/chains/play_chain.h"
#include "audio/chains/record_chain.h"
#include "audio/devices/player_pcm.h"
#include "audio/devices/recorder_pcm.h"
#include "audio/dsp/equalizer_pcm.h"
#include "audio/dsp/fast_play.h"
#include "audio/dsp/level_filter.h"
#include "audio/dsp/level_meter.h"
#include "audio/dsp/stretch_filter.h"
#include "audio/record/active_buffer.h"
#include "audio/record/level_meter_record.h"
#include "audio/record/muter.h"
#include "audio/record/record_level_control.h"
#include "audio/record/time_meter.h"
#include "document/bookmarks/bookmark_list.h"
#include "document/change_notice.h"
#include "document/play_order.h"
#include "document/playback_head.h"
#include "document/playlist/playlist_item.h"
#include "document/settings/recording_format.h"
#include "document/settings/settings_file_reading.h"
#include "document/settings/user_settings.h"
#include "foundation/date_time.h"

namespace skinner {
class Form;
}

class Document {
  public:
    // A window that shows the document's state. It registers itself while it is built and leaves the
    // list when it is destroyed, so it can only be built while the document exists.
    class View {
      public:
        View();
        virtual ~View();
        View(const View&) = delete;
        View& operator=(const View&) = delete;
        virtual void notify(const ChangeNotice& notice) = 0;
    };

    // A second document in one process is a broken rule (the fatal-error reporter ends the process).
    Document();
    // Stops what runs, saves the settings and destroys the graph.
    ~Document();
    Document(const Document&) = delete;
    Document& operator=(const Document&) = delete;

    static Document* instance();

    // Views and notices.
    void notify(const ChangeNotice& notice);

    // Settings: callers copy them, edit the copy and hand it back, which saves the settings file.
    const UserSettings& settings() const { return m_settings; }
    void set_settings(const UserSettings& settings);
    // How the settings file read at construction: one that could not be read was kept aside (or left
    // where it is, and then never saved over), and the program entry tells the user once.
    const SettingsFileReading& settings_file_reading() const { return m_settings_file; }
    BookmarkList& bookmarks() { return m_bookmarks; }
    void set_play_enabled(bool enabled);
    void set_record_enabled(bool enabled);

    // State.
    bool is_playing() const { return m_play_chain != nullptr; }
    bool is_recording() const { return m_recorder != nullptr; }
    bool can_play() const { return m_play_enabled && !is_recording(); }
    bool can_record() const { return m_record_enabled && !is_playing(); }
    // Recording: the recorder, the queue and the file writer have had no failure (a full disk turns it
    // false). Playing: the reader is open. Idle: no requested item failed to open.
    bool is_ok();
    // True once after a recording ended whose file did not get everything (its writer failed, and the
    // tick stopped it before the main form saw it; or its last write at the stop fell short), so that the
    // main form says so; the next call answers false.
    bool take_recording_failure();
    PlaylistItem get_current_item() const { return m_current_item; }
    std::wstring get_record_file() const { return m_record_file; }
    std::wstring get_current_file() const;
    std::wstring get_title() const;
    std::wstring get_format_name();

    // Format of what plays or records; 0 (texts: empty) when idle.
    int get_sample_rate();
    int get_bits_per_sample();
    bool is_stereo();
    int get_bit_rate_kbps();
    std::wstring get_sample_rate_text();
    std::wstring get_bits_text();
    std::wstring get_bit_rate_text();

    // Position, in the reader's units (bytes for WAV PCM and MP3, blocks for MS ADPCM and GSM, sample
    // frames for Vorbis and Musepack, milliseconds for WMA); 0 when idle.
    double get_position_seconds();
    int get_length();
    int get_position();
    double get_progress();
    double get_remaining_seconds();

    // Playback (document_playback.cpp).
    void set_playlist(const std::wstring& folder, const std::vector<PlaylistItem>& items, int start,
                      bool route_bookmarks);
    const std::vector<PlaylistItem>& playlist() const { return m_playlist; }
    bool play_item(int index, int start_position = 0);
    bool play_step(int step);
    bool play_next() { return play_step(1); }
    bool play_previous() { return play_step(-1); }
    bool has_next() const { return is_playing() && m_play_order.has_next(); }
    bool has_previous() const {
        return is_playing() && m_play_order.order_length > 0 && m_play_order.current > 0;
    }
    void set_play_mode(int mode);
    int get_play_mode() const { return m_settings.mode; }
    bool seek_by(double seconds);
    bool seek_to_fraction(double fraction);
    bool pause();
    bool resume();
    bool is_paused();
    void add_bookmark();
    bool reload_bookmarks();
    const PlayOrder& play_order() const { return m_play_order; }
    // Ends playback or a recording; true when something was stopped. The parent is the form a long
    // recording's wait is shown over (none: the caller waits under the wait cursor).
    bool stop(skinner::Form* parent = nullptr);

    // Recording (document_recording.cpp). Each start stops what runs first and answers whether the
    // recorder started; while a recording is being closed (its wait form runs its own message loop, in
    // which hot keys and the Today link still arrive) every start and stop answers false, so nothing can
    // reach the chain being closed.
    // A new recording named by the settings (folder, date folder, prefix, date), in the settings' format.
    bool record(const std::wstring& folder);
    // A recording into the given chain (null: false) and path, in the settings' PCM format.
    bool record_to_chain(std::unique_ptr<audio::RecordChain> chain, const std::wstring& path);
    // The same in the given format (the Today link's record command names its own).
    bool record_to_chain(std::unique_ptr<audio::RecordChain> chain, const std::wstring& path,
                         const RecordingFormat& format);
    // A recording that replaces the file, in the file's own format; its bookmark file goes.
    bool record_overwrite(const std::wstring& path);
    // A recording behind the end of the file, in its format; a "Bookmark" marks the old end.
    bool record_append(const std::wstring& path);
    // A recording into a temporary file beside the target, merged into the target at `position`
    // (reader units) when it stops.
    bool record_insert(const std::wstring& target, int32_t position);
    bool record_insert_at_play_position();
    bool is_stopping() const { return m_stopping; }
    audio::RecordChain* record_chain() { return m_record_chain.get(); }
    // Where the recording stands, in the units of the file's reader: what has been captured so far,
    // whatever part of it still waits in the queue (document_recording.cpp).
    int32_t get_record_position();

    // The tick, five times a second from the main form: moves on at the end of an item by the play
    // mode, pauses and resumes a voice-activated recording, stops a scheduled recording at its end and a
    // recording that can no longer be written, and reports the position (document_tick.cpp).
    void on_timer();
    // Registers the start of the next scheduled recording with the system, or clears it when there is
    // none (document_schedule.cpp).
    void reschedule();
    // The program was started for a scheduled recording: starts the entry that is due now, if any, and
    // answers the recording's path (empty when none started).
    std::wstring on_scheduled_start();
    const DateTime& stop_time() const { return m_stop_time; }

    // Levels and speed (document_levels.cpp).
    void set_volume(double volume);
    double get_volume();
    void apply_equalizers();
    void set_noise(int level);
    void set_limiter(int level);
    void set_booster(int level);
    void set_speed(double speed, bool pitch_lock);
    double get_speed() const { return m_settings.speed; }
    void set_input(double gain);
    double get_input();
    void set_input_on(bool on);
    bool is_input_active();
    void set_vas_on(bool on);
    bool is_vas_on() const { return m_settings.vas_on; }
    void set_vas_threshold(double threshold);
    double get_vas_threshold() const { return m_settings.vas; }
    double get_input_meter();
    double get_output_meter();
    double get_vas_meter();

    // The stages, for the panels that draw them and for tests that check the graph.
    audio::PlayerPCM& player() { return m_player; }
    audio::EqualizerPCM& equalizer(int band) { return m_equalizers[static_cast<size_t>(band)]; }
    PlaybackHead& null_processor() { return m_null_processor; }
    audio::FastPlay& fast_play() { return m_fast_play; }
    audio::LevelFilter& level_filter() { return m_level_filter; }
    audio::StretchFilter& stretch_filter() { return m_stretch_filter; }
    audio::LevelMeter& level_meter() { return m_level_meter; }
    audio::PlayChain* play_chain() { return m_play_chain.get(); }
    audio::RecorderPCM* recorder() { return m_recorder.get(); }
    audio::ActiveBuffer& active_buffer() { return m_active_buffer; }
    audio::LevelMeterRecord& record_level_meter() { return m_record_level_meter; }
    audio::TimeMeter& time_meter() { return m_time_meter; }
    audio::RecordLevelControl& record_level_control() { return m_record_level_control; }
    audio::Muter& muter() { return m_muter; }

  private:
    void apply_level_filter();
    void set_stretch_factor(int factor);
    // Opens item `index` at `start_position`. A jump (the user picks an item or steps) first drops
    // what the stages still hold of the sound left behind; the move to the next item at the natural end
    // of one keeps it, as it is that item's own end.
    bool start_item(int index, int start_position, bool jump);
    void close_play_chain();
    void empty_playback_path();
    // Drops what the stages hold of the current chain's sound before the reader moves (a seek).
    void restart_playback_path();
    bool stop_recording(skinner::Form* parent);
    void wait_for_queue(skinner::Form* parent);
    void merge_insert();
    bool open_for_recording(const std::wstring& source, const std::wstring& target, bool append);
    std::unique_ptr<audio::RecorderPCM> recorder_for_file(const std::wstring& path);
    std::unique_ptr<audio::RecordChain> record_chain_for_file(const std::wstring& source,
                                                              const std::wstring& target, bool append,
                                                              int* length);
    void link_recording();
    bool start_recorder();
    void tick_recording();
    void write_held_of_paused_recording();
    void on_item_end();
    bool item_has_ended();

    std::vector<View*> m_views;
    bool m_route_bookmarks = false;
    bool m_play_requested = false;
    std::wstring m_playlist_folder;
    std::wstring m_title;
    std::wstring m_record_file;
    std::wstring m_insert_target;
    int32_t m_insert_position = 0;
    bool m_stopping = false;
    // A paused recording's file gets what its writer holds once the queue has written everything
    // (the tick looks), so a crash during a pause loses nothing recorded.
    bool m_write_held_when_drained = false;
    bool m_recording_failed = false;  // see take_recording_failure
    // The file's length in reader units when the recording began (an append writes behind it), and the
    // coded bit rate the chain was made for (MP3 positions are byte offsets).
    int32_t m_record_start_units = 0;
    int m_record_bit_rate = 0;
    PlaylistItem m_current_item;
    std::vector<PlaylistItem> m_playlist;
    PlayOrder m_play_order;
    BookmarkList m_bookmarks;
    bool m_play_enabled = false;
    bool m_record_enabled = false;
    audio::PlayerPCM m_player;
    std::array<audio::EqualizerPCM, 3> m_equalizers;
    PlaybackHead m_null_processor;
    audio::FastPlay m_fast_play;
    audio::LevelFilter m_level_filter;
    audio::StretchFilter m_stretch_filter;
    audio::LevelMeter m_level_meter;
    std::unique_ptr<audio::PlayChain> m_play_chain;
    std::unique_ptr<audio::RecorderPCM> m_recorder;
    audio::ActiveBuffer m_active_buffer;
    std::unique_ptr<audio::RecordChain> m_record_chain;
    audio::LevelMeterRecord m_record_level_meter{2.0};
    audio::TimeMeter m_time_meter;
    audio::RecordLevelControl m_record_level_control;
    audio::Muter m_muter;
    UserSettings m_settings;
    SettingsFileReading m_settings_file;
    ChangeNotice m_pending_notice;
    DateTime m_stop_time;
};

// The value the level filter takes for a noise, limiter or booster level (0 off, 1 low, 2 medium,
// 3 high); levels outside 0..3 count as the nearest of them.
int level_filter_value(int level);
