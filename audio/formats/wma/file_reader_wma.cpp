/*
 * Plays a WMA file through a media player held in a hidden window and answers the reader's
 * questions by asking that player. The constructor decides once whether this reader gets the
 * window; without it, later calls fall back to fixed values. Length, position and end detection
 * build on each other, so these methods take the reader's lock again while holding it, and it must
 * be re-entrant.
 */
#include "audio/formats/wma/file_reader_wma.h"

#include <atomic>

#include "foundation/lock.h"

namespace audio {
namespace {

std::atomic<int> g_placement{0};  // 0 to 3, cycling
// Counts readers without a window too, so a new one gets the player only once all earlier ones are
// gone.
std::atomic<int> g_live_readers{0};

}  // namespace

device::Rect FileReaderWMA::next_placement() {
    // Readers are made on the UI thread only; the counter is atomic merely to be safe to read anywhere.
    const int k = g_placement.load();
    g_placement.store((k + 1) % 4);
    // Rows are 30 high and 50 apart: k = 0 spans 26 to 56, k = 3 spans 176 to 206.
    return {0, 26 + 50 * k, 240, 56 + 50 * k};
}

FileReaderWMA::FileReaderWMA(const std::wstring& path) : FileReaderWMA(path, device::create_media_player()) {}

FileReaderWMA::FileReaderWMA(const std::wstring& path, std::unique_ptr<device::MediaPlayer> player,
                             int timeout_ms) {
    liba::Lock lock(m_lock);
    // Taken before the live check, so a reader that gets no window still uses up a row.
    const device::Rect placement = next_placement();
    if (g_live_readers.fetch_add(1) == 0) {
        m_window = std::make_unique<WMAWindow>(placement, std::move(player));
        m_open = m_window->play(path, timeout_ms);
    }
}

FileReaderWMA::~FileReaderWMA() {
    liba::Lock lock(m_lock);
    g_live_readers.fetch_sub(1);
    m_window.reset();  // stops the player
}

PCMData FileReaderWMA::get_data(int) {
    return PCMData();
}

bool FileReaderWMA::set_paused(bool paused) {
    liba::Lock lock(m_lock);
    if (device::MediaPlayer* player = m_window ? m_window->player() : nullptr) {
        if (paused) {
            player->pause();
        } else {
            player->play();
        }
    }
    m_paused = paused;
    return true;
}

bool FileReaderWMA::is_paused() {
    liba::Lock lock(m_lock);
    return m_paused;
}

bool FileReaderWMA::is_open() {
    liba::Lock lock(m_lock);
    return m_open;
}

bool FileReaderWMA::is_finished() {
    liba::Lock lock(m_lock);
    // Without a player this is 0 >= 1000, never finished; when both time reads fail it is 0 >= 0,
    // finished.
    return get_position() >= get_length();
}

int FileReaderWMA::get_bitrate() {
    liba::Lock lock(m_lock);
    long rate = 0;
    device::MediaPlayer* player = m_window ? m_window->player() : nullptr;
    if (player == nullptr || !player->read_bit_rate(rate)) {
        return 0;
    }
    return static_cast<int>(rate);
}

double FileReaderWMA::duration() {
    double seconds = 1.0;  // what a missing player reports
    device::MediaPlayer* player = m_window ? m_window->player() : nullptr;
    if (player != nullptr && !player->read_duration(seconds)) {
        seconds = 0.0;
    }
    return seconds;
}

int FileReaderWMA::get_length() {
    liba::Lock lock(m_lock);
    return seconds_to_units(duration());
}

int FileReaderWMA::get_position() {
    liba::Lock lock(m_lock);
    device::MediaPlayer* player = m_window ? m_window->player() : nullptr;
    long state = 4;  // what a missing player reports
    if (player != nullptr && !player->read_play_state(state)) {
        state = 0;
    }
    // Returns before m_last_play_state is updated, so it stays at playing and repeated calls keep
    // giving the length until the player leaves the stopped state.
    if (m_last_play_state == static_cast<long>(device::MediaPlayState::Playing) &&
        state == static_cast<long>(device::MediaPlayState::Stopped)) {
        return get_length();  // playback has just run to its end
    }
    m_last_play_state = state;
    double seconds = 0.0;
    if (player != nullptr && !player->read_position(seconds)) {
        seconds = 0.0;
    }
    return seconds_to_units(seconds);
}

void FileReaderWMA::set_position(int units) {
    liba::Lock lock(m_lock);
    if (device::MediaPlayer* player = m_window ? m_window->player() : nullptr) {
        player->set_position(units_to_seconds(units));
    }
}

}  // namespace audio
