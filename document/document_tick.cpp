// The tick: the end of a played item, voice activation, the scheduled stop, a recording whose file can
// no longer be written, and the position report.
#include "document/document.h"

// An item has ended once its reader has delivered everything and the chain has answered a pull with
// nothing (a decoder may still hold frames when its reader is done); a file that plays by itself ends
// with its reader.
bool Document::item_has_ended() {
    if (!m_play_chain) {
        return true;
    }
    if (!m_play_chain->get_reader()->is_finished()) {
        return false;
    }
    return !m_play_chain->has_pcm_output() || m_null_processor.ran_dry();
}

void Document::on_timer() {
    if (m_play_requested && is_playing() && m_play_chain->has_pcm_output() && !m_player.is_ok()) {
        // The device failed (lost, or it refused a buffer): the player pulls nothing more of the item, so
        // the item would never end. Playback stops; the next play opens the device afresh.
        stop(nullptr);
        notify(ChangeNotice(false, true, true, false));
        return;
    }
    if (m_play_requested && item_has_ended()) {
        const bool stops = (m_route_bookmarks && m_settings.mode > SingleRepeat) ||
                           m_settings.mode == SingleOnce ||
                           (m_settings.mode >= PlaylistOnce && m_settings.mode <= PlaylistShuffle &&
                            !m_play_order.has_next()) ||
                           m_settings.mode < SingleOnce || m_settings.mode > PlaylistShuffle;
        // A stop waits until the player has played out what it holds, so the end of the item is heard;
        // moving on does not wait: the next item follows on the open device.
        if (stops && !m_player.is_idle()) {
            notify(kPositionChanged);
            return;
        }
        on_item_end();
        notify(ChangeNotice(false, true, true, false));
        return;
    }
    if (is_recording()) {
        tick_recording();
    }
    if (is_recording() && m_record_chain && m_record_chain->get_file_writer() != nullptr &&
        !m_record_chain->get_file_writer()->is_ok()) {
        stop(nullptr);  // a full storage card, say; take_recording_failure tells the main form
        notify(ChangeNotice());
    }
    if (is_playing() || is_recording()) {
        notify(kPositionChanged);
    }
}

// Voice activation pauses a recording after more than two seconds below the threshold, with a mark
// where it will go on, and resumes it at the first sound; a scheduled recording stops once its end has
// passed.
void Document::tick_recording() {
    if (m_settings.vas_on) {
        const bool silent = m_record_level_meter.is_silent();
        if (silent && !is_paused()) {
            pause();
            add_bookmark();
            notify(ChangeNotice());
        } else if (!silent && is_paused()) {
            resume();
            notify(ChangeNotice());
        }
    }
    if (m_stop_time != DateTime() && DateTime::now() > m_stop_time) {
        stop(nullptr);
        notify(ChangeNotice());
        return;
    }
    write_held_of_paused_recording();
}

// Nothing more comes while a recording is paused, so what the writer holds back to write in larger
// pieces goes to the file as soon as the queue has handed it everything.
void Document::write_held_of_paused_recording() {
    if (!m_write_held_when_drained || !is_paused() || m_active_buffer.get_queued_blocks() != 0) {
        return;
    }
    m_write_held_when_drained = false;
    if (m_record_chain && m_record_chain->get_file_writer() != nullptr) {
        m_record_chain->get_file_writer()->write_held();
    }
}

void Document::on_item_end() {
    const bool routed = m_route_bookmarks;
    m_play_requested = false;
    if (routed && m_settings.mode > SingleRepeat) {
        stop(nullptr);
        return;
    }
    switch (m_settings.mode) {
        case SingleRepeat:
            start_item(m_play_order.step(0), 0, false);
            break;
        case PlaylistOnce:
        case PlaylistRepeat:
        case PlaylistShuffle:
            if (m_play_order.has_next()) {
                start_item(m_play_order.step(1), 0, false);
            } else {
                stop(nullptr);
            }
            break;
        default:
            stop(nullptr);
            break;
    }
}
