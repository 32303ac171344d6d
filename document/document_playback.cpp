// Playing the play list: the play order, item N with its bookmarks, seeking, pausing (a recording too),
// bookmarks of the current file, and stopping.
#include <cmath>

#include "audio/pipeline/connect.h"
#include "document/chains/create_play_chain.h"
#include "document/document.h"
#include "document/helpers/file_names.h"
#include "foundation/clamp.h"
#include "foundation/log.h"

namespace {

// Pulls that empty the stages behind a detached chain; fast play at rate 0 never runs dry, so the
// number is bounded.
constexpr int kMaxEmptyingPulls = 64;
constexpr int kEmptyingPullFrames = 16384;

}  // namespace

void Document::set_playlist(const std::wstring& folder, const std::vector<PlaylistItem>& items, int start,
                            bool route_bookmarks) {
    m_pending_notice.state_changed = true;
    m_playlist = items;
    m_playlist_folder = folder;
    m_route_bookmarks = route_bookmarks;
    m_play_order.build(static_cast<int>(m_playlist.size()), start, m_settings.mode);
}

bool Document::play_item(int index, int start_position) {
    return start_item(index, start_position, true);
}

bool Document::start_item(int index, int start_position, bool jump) {
    if (m_stopping) {
        m_pending_notice.state_changed = true;
        return false;
    }
    const int count = static_cast<int>(m_playlist.size());
    if (index < 0 || index >= count) {
        if (m_settings.mode == PlaylistRepeat) {
            index = m_play_order.step(0);
        } else if (m_settings.mode == PlaylistShuffle) {
            index = m_play_order.step(1);
        } else {
            index = 0;
        }
    }
    if (index < 0 || index >= count) {
        m_title.clear();
        m_pending_notice.state_changed = true;
        return false;
    }
    m_play_requested = true;
    m_current_item = m_playlist[static_cast<size_t>(index)];
    close_play_chain();
    if (jump) {
        empty_playback_path();
    }
    os::log() << L"play item: " << m_current_item.path << L"\n";
    m_bookmarks = BookmarkList(bookmark_file_name(m_current_item.path));
    m_play_chain = m_route_bookmarks ? create_play_chain(m_current_item.path, &m_bookmarks)
                                     : create_play_chain(m_current_item.path, nullptr);
    if (!m_play_chain) {
        m_title.clear();
        m_pending_notice.state_changed = true;
        return false;
    }
    const auto title = m_current_item.metadata.find(L"title");
    m_title = title != m_current_item.metadata.end() && !title->second.empty() ? title->second
                                                                               : m_play_chain->get_title();
    if (start_position != 0) {
        m_play_chain->get_reader()->set_position(start_position);
    }
    m_pending_notice.state_changed = true;
    if (!m_play_chain->has_pcm_output()) {
        m_play_chain->set_paused(false);
        return true;
    }
    audio::connect<audio::PCMData>(m_play_chain->get_provider(), &m_null_processor);
    m_null_processor.restart();
    return m_player.play();
}

bool Document::play_step(int step) {
    return play_item(m_play_order.step(step), 0);
}

void Document::set_play_mode(int mode) {
    m_pending_notice.state_changed = true;
    m_settings.mode = mode;
    m_play_order.rebuild(mode);
}

bool Document::seek_by(double seconds) {
    m_pending_notice.position_changed = true;
    if (!is_playing()) {
        return false;
    }
    restart_playback_path();
    audio::FileReader* reader = m_play_chain->get_reader();
    const double target = reader->get_position_seconds() + seconds;
    reader->seek_seconds(
        liba::clamp(std::isfinite(target) ? target : 0.0, 0.0, reader->get_length_seconds()));
    m_null_processor.restart();  // a chain that had run dry at its end has sound again
    return true;
}

bool Document::seek_to_fraction(double fraction) {
    m_pending_notice.position_changed = true;
    if (!is_playing()) {
        return false;
    }
    restart_playback_path();
    audio::FileReader* reader = m_play_chain->get_reader();
    const double f = std::isfinite(fraction) ? liba::clamp(fraction, 0.0, 1.0) : 0.0;
    reader->set_position(static_cast<int>(f * reader->get_length()));
    m_null_processor.restart();
    return true;
}

bool Document::pause() {
    m_level_meter.set_paused(true);
    if (is_playing()) {
        m_pending_notice.state_changed = true;
        return m_play_chain->has_pcm_output() ? m_player.pause() : m_play_chain->set_paused(true);
    }
    if (is_recording()) {
        if (is_paused()) {
            return false;
        }
        m_pending_notice.state_changed = true;
        audio::connect<audio::PCMData>(&m_record_level_meter, nullptr);
        m_write_held_when_drained = true;
        return true;
    }
    return false;
}

bool Document::resume() {
    m_level_meter.set_paused(false);
    m_pending_notice.state_changed = true;
    if (is_playing()) {
        return m_play_chain->has_pcm_output() ? m_player.play() : m_play_chain->set_paused(false);
    }
    if (is_recording()) {
        m_write_held_when_drained = false;
        audio::connect<audio::PCMData>(&m_record_level_meter, &m_time_meter);
        return true;
    }
    return false;
}

bool Document::is_paused() {
    if (is_recording()) {
        return !m_record_level_meter.is_linked();
    }
    if (is_playing()) {
        return m_play_chain->has_pcm_output() ? m_player.is_paused() : m_play_chain->is_paused();
    }
    return false;
}

void Document::add_bookmark() {
    m_pending_notice.position_changed = true;
    if (is_playing()) {
        m_bookmarks.add_mark(m_play_chain->get_reader()->get_position(), L"Bookmark");
        m_bookmarks.save(bookmark_file_name(m_current_item.path));
    } else if (is_recording()) {
        // Where the sound was captured, not where the writer behind the queue has got to.
        m_bookmarks.add_mark(get_record_position(), L"Bookmark");
        m_bookmarks.save(bookmark_file_name(m_record_file));
    }
}

bool Document::reload_bookmarks() {
    if (!is_playing() && !is_recording()) {
        return false;
    }
    m_bookmarks = BookmarkList(bookmark_file_name(get_current_file()));
    return true;
}

bool Document::stop(skinner::Form* parent) {
    m_pending_notice.state_changed = true;
    if (m_stopping) {
        return false;  // the stop in progress finishes what runs
    }
    m_play_requested = false;
    m_stop_time = DateTime();
    if (is_playing()) {
        m_player.stop();
        close_play_chain();
        empty_playback_path();
        m_level_meter.clear();
        m_current_item = PlaylistItem();
        return true;
    }
    if (is_recording()) {
        return stop_recording(parent);
    }
    return false;
}

// Unlinked under the head's lock, so a pull in progress on the player thread finishes first.
void Document::close_play_chain() {
    if (!m_play_chain) {
        return;
    }
    if (m_play_chain->has_pcm_output()) {
        audio::connect<audio::PCMData>(m_play_chain->get_provider(), nullptr);
    }
    m_play_chain.reset();
}

// The stages keep a little sound back (the equalizer's and level filter's look-ahead, the stretch
// filter's context) and carry their filter state from block to block. After a stop or a jump that sound
// belongs to nothing that is to be heard: pulled out here with nothing in front, it ends each stage's
// stream, so what comes next starts clean. The pulls stop at the level filter, the last stage that holds
// sound, so the output meter never counts sound that is not played. Fast play then takes the first
// frame of what comes next, as it does at the start of a stream.
void Document::empty_playback_path() {
    for (int i = 0; i < kMaxEmptyingPulls; ++i) {
        if (m_level_filter.get_data(kEmptyingPullFrames).empty()) {
            break;
        }
    }
    m_fast_play.restart();
}

// The chain is unlinked while the stages are emptied (under the head's lock, as a pull in progress
// finishes first) and linked again for the sound of the new place.
void Document::restart_playback_path() {
    if (!m_play_chain || !m_play_chain->has_pcm_output()) {
        return;
    }
    audio::connect<audio::PCMData>(m_play_chain->get_provider(), nullptr);
    empty_playback_path();
    audio::connect<audio::PCMData>(m_play_chain->get_provider(), &m_null_processor);
}
