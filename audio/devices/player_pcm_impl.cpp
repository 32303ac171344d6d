#include "audio/devices/player_pcm_impl.h"

#include <algorithm>
#include <cstring>

#include "audio/devices/player_pcm.h"
#include "device/sound/wave_out.h"
#include "foundation/lock.h"
#include "foundation/log.h"

namespace audio {

PlayerPCMImpl::PlayerPCMImpl(PlayerPCM& owner) : m_owner(owner) {
    m_ready.reset();
    start();
}

PlayerPCMImpl::~PlayerPCMImpl() {
    request_stop();
    m_ready.wait();
    device::post_quit(m_queue);
    join();
}

bool PlayerPCMImpl::request(Request request) {
    m_ready.wait();
    switch (request) {
        case Request::Play: {
            // The failure is cleared at the request, so no one reads the last failure as this play's.
            liba::Lock lock(m_owner.stage_lock());
            m_failed = false;
            m_play_request = true;
            m_pause_request = false;
            break;
        }
        case Request::Stop:
            m_play_request = false;
            m_pause_request = false;
            m_stop_request = true;
            break;
        case Request::Pause:
            m_pause_request = true;
            break;
    }
    device::post_wake(m_queue);
    return true;
}

void PlayerPCMImpl::set_volume(double volume) {
    liba::Lock lock(m_owner.stage_lock());
    m_volume = std::clamp(volume, 0.0, 1.0);
    apply_volume();
}

double PlayerPCMImpl::volume() {
    liba::Lock lock(m_owner.stage_lock());
    return m_volume;
}

bool PlayerPCMImpl::is_idle() {
    liba::Lock lock(m_owner.stage_lock());
    return m_state == State::Idle && m_pending.empty();
}

bool PlayerPCMImpl::is_ok() {
    liba::Lock lock(m_owner.stage_lock());
    return !m_failed;
}

void PlayerPCMImpl::sync() {
    m_ready.wait();
    uintptr_t marker = 0;
    {
        liba::Lock lock(m_owner.stage_lock());
        marker = ++m_marker_posted;
        m_marker_event.reset();
        device::post_wake(m_queue, marker);
    }
    for (;;) {
        m_marker_event.wait();
        liba::Lock lock(m_owner.stage_lock());
        if (m_marker_reached >= marker) {
            return;
        }
        m_marker_event.reset();
    }
}

// Handling the last notices may have posted new ones (the open notice of a device just opened, the
// wake-up after a close); the marker goes behind them until the thread has nothing left to do.
void PlayerPCMImpl::reach_marker(uintptr_t marker) {
    device::Message waiting;
    if (device::peek_message(waiting, device::kNoWindow, 0, 0, device::PeekMode::Keep) &&
        ++m_marker_reposts < 1000) {
        device::post_wake(m_queue, marker);
        return;
    }
    m_marker_reposts = 0;
    m_marker_reached = marker;
    m_marker_event.set();
}

void PlayerPCMImpl::apply_volume() {
    if (m_device == 0) {
        return;
    }
    const uint32_t n = static_cast<uint32_t>(m_volume * 65535.0);
    device::wave_out_set_volume(m_device, n | (n << 16));
}

void PlayerPCMImpl::run() {
    set_priority(1);
    m_queue = device::current_queue();
    m_ready.set();
    for (;;) {
        device::Message message;
        if (device::get_message(message) <= 0) {
            break;  // WM_QUIT from the destructor
        }
        const device::Notice notice = device::notice_from_message(message);
        liba::Lock lock(m_owner.stage_lock());
        switch (notice.kind) {
            case device::NoticeKind::OutputOpen:
                on_open();
                break;
            case device::NoticeKind::OutputDone:
                on_done(*notice.header);
                break;
            case device::NoticeKind::OutputClose:
                on_close();
                break;
            case device::NoticeKind::Wake:
                on_wake();
                if (notice.param != 0) {
                    reach_marker(notice.param);
                }
                break;
            default:
                break;
        }
    }
    liba::Lock lock(m_owner.stage_lock());
    if (m_device != 0) {
        device::wave_out_reset(m_device);
        for (device::WaveHeader& header : m_headers) {
            header.user = 0;
            device::wave_out_unprepare_header(m_device, header);
        }
        device::wave_out_close(m_device);
        m_device = 0;
    }
}

void PlayerPCMImpl::on_wake() {
    const bool stop = m_stop_request.exchange(false);
    const bool play = m_play_request;
    const bool pause = m_pause_request;
    if (stop) {
        // Nothing pulled before a stop plays after it: not the block a failed device left waiting, nor
        // one still pending when a play follows the stop before this thread woke.
        m_pending = PCMData();
        m_ran_dry = false;
        if (m_state == State::Playing) {
            m_state = State::Draining;
            device::wave_out_reset(m_device);  // every queued buffer comes back at once
        }
    }
    if (play && m_state == State::Idle) {
        if (m_pending.empty()) {
            m_pending = m_owner.pull_block(kFramesPerPull);
        }
        if (!m_pending.empty()) {
            m_failed = false;
            m_channels = m_pending.channels;
            m_bits = m_pending.bits_per_sample;
            m_sample_rate = m_pending.sample_rate;
            m_state = State::Playing;
            open_device();
        }
    } else if (play && m_state == State::Draining) {
        if (resume_after_dry()) {
            continue_playing();
        }
    } else if (!play && m_state == State::Playing) {
        m_state = State::Draining;
        m_ran_dry = false;
        device::wave_out_reset(m_device);  // every queued buffer comes back at once
        m_pending = PCMData();
    } else if (!play) {
        m_ran_dry = false;
    }
    if (pause && !m_device_paused) {
        if (m_device != 0) {
            device::wave_out_pause(m_device);
        }
        m_device_paused = true;
    } else if (!pause && m_device_paused) {
        if (m_device != 0) {
            device::wave_out_restart(m_device);
        }
        m_device_paused = false;
    }
}

void PlayerPCMImpl::open_device() {
    if (m_device != 0) {
        return;
    }
    const device::WaveFormat format = device::WaveFormat::pcm(m_channels, m_sample_rate, m_bits);
    if (device::wave_out_open(m_device, format, device::NoticeTarget::thread_queue(m_queue)) !=
        device::SoundResult::Ok) {
        m_device = 0;
        fail("the output device did not open");
        return;
    }
    const int size = format.block_align * (m_sample_rate * kBufferMs / 1000);
    if (size != m_buffer_size) {
        m_buffers.assign(kBuffers, std::vector<uint8_t>(static_cast<size_t>(size)));
        for (int i = 0; i < kBuffers; ++i) {
            m_headers[static_cast<size_t>(i)].data = m_buffers[static_cast<size_t>(i)].data();
        }
        m_buffer_size = size;
    }
    for (device::WaveHeader& header : m_headers) {
        header.user = 0;
        header.flags = 0;
    }
}

// A device that cannot play: back to idle without a play request (so nothing spins reopening it),
// keeping the pending block so that the next `play` goes on where this one stopped.
void PlayerPCMImpl::fail(const char* why) {
    os::log() << L"PlayerPCM: " << why << L"\n";
    m_failed = true;
    m_play_request = false;
    m_ran_dry = false;
    if (m_device == 0) {
        m_state = State::Idle;
    } else {
        m_state = State::Draining;
    }
}

void PlayerPCMImpl::on_open() {
    apply_volume();
    if (m_device_paused) {
        device::wave_out_pause(m_device);
    }
    continue_playing();
}

void PlayerPCMImpl::on_done(device::WaveHeader& header) {
    header.user = 0;
    device::wave_out_unprepare_header(m_device, header);
    resume_after_dry();
    continue_playing();
}

// The provider ran dry while the device still had sound queued. The document links the next item of a
// play list a moment after the last one ended, so the player asks again at every returned buffer, and
// sound that comes in time (of the same format) follows on the open device without a gap.
bool PlayerPCMImpl::resume_after_dry() {
    if (m_state != State::Draining || !m_ran_dry || !m_play_request || !m_pending.empty()) {
        return false;
    }
    m_pending = m_owner.pull_block(kFramesPerPull);
    if (m_pending.empty()) {
        return false;
    }
    m_ran_dry = false;
    if (!same_format_as_device(m_pending)) {
        return false;  // played after the device has closed and reopened with its format
    }
    m_state = State::Playing;
    return true;
}

void PlayerPCMImpl::continue_playing() {
    if (m_state == State::Playing && !fill()) {
        if (m_state == State::Playing) {
            m_state = State::Draining;
            m_ran_dry = m_pending.empty();
        }
    }
    if (m_state == State::Draining && all_free() && m_device != 0) {
        device::wave_out_close(m_device);
    }
}

bool PlayerPCMImpl::all_free() const {
    return std::all_of(m_headers.begin(), m_headers.end(), [](const auto& h) { return h.user == 0; });
}

bool PlayerPCMImpl::same_format_as_device(const PCMData& block) const {
    return block.channels == m_channels && block.bits_per_sample == m_bits &&
           block.sample_rate == m_sample_rate;
}

bool PlayerPCMImpl::fill() {
    for (device::WaveHeader& header : m_headers) {
        if (header.user != 0) {
            continue;
        }
        if (!m_pending.empty() && !same_format_as_device(m_pending)) {
            return false;  // the device plays its format to the end first
        }
        uint32_t length = 0;
        int space = m_buffer_size;
        for (;;) {
            const int n = std::min(m_pending.buffer.length(), space);
            if (n > 0) {
                std::memcpy(header.data + length, m_pending.buffer.data(), static_cast<size_t>(n));
                length += static_cast<uint32_t>(n);
                space -= n;
                m_pending.buffer = SharedBuffer(m_pending.buffer, n, m_pending.buffer.length() - n);
            }
            if (m_pending.empty()) {
                m_pending = m_owner.pull_block(kFramesPerPull);
                if (m_pending.empty() || !same_format_as_device(m_pending)) {
                    break;
                }
            }
            if (space == 0) {
                break;
            }
        }
        header.buffer_length = length;
        header.user = 1;
        device::wave_out_prepare_header(m_device, header);
        if (device::wave_out_write(m_device, header) != device::SoundResult::Ok) {
            // Refused: put its bytes back in front of the pending block so that nothing is lost when
            // playback is asked for again, and stop.
            header.user = 0;
            device::wave_out_unprepare_header(m_device, header);
            if (m_pending.empty() || same_format_as_device(m_pending)) {
                SharedBuffer joined(static_cast<int>(length) + m_pending.buffer.length());
                uint8_t* out = joined.writable_data();
                std::memcpy(out, header.data, length);
                if (!m_pending.empty()) {
                    std::memcpy(out + length, m_pending.buffer.data(),
                                static_cast<size_t>(m_pending.buffer.length()));
                }
                m_pending = PCMData(joined, m_channels, m_bits, m_sample_rate);
            }
            fail("the output device refused a buffer");
            return false;
        }
        if (space > 0) {
            return false;
        }
    }
    return true;
}

void PlayerPCMImpl::on_close() {
    for (device::WaveHeader& header : m_headers) {
        header.user = 0;
    }
    m_state = State::Idle;
    m_channels = m_bits = m_sample_rate = 0;
    m_device = 0;
    // A play request still set goes on at once: a waiting block of another format reopens the device,
    // and a provider that has more data after an end resumes.
    device::post_wake(m_queue);
}

}  // namespace audio
