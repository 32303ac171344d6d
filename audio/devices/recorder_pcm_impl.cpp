#include "audio/devices/recorder_pcm_impl.h"

#include "audio/devices/recorder_pcm.h"
#include "device/sound/wave_in.h"
#include "foundation/lock.h"
#include "foundation/log.h"

namespace audio {

RecorderPCMImpl::RecorderPCMImpl(int channels, int sample_rate, int bits, RecorderPCM& owner)
    : m_owner(owner), m_channels(channels), m_sample_rate(sample_rate), m_bits(bits) {
    m_ready.reset();
    start();
    m_ready.wait();  // the device posts its open notice at once: the thread's queue must be there
    const device::WaveFormat format = device::WaveFormat::pcm(channels, sample_rate, bits);
    m_buffer_size = format.block_align * kFramesPerBuffer;
    liba::Lock lock(m_lock);
    if (device::wave_in_open(m_device, format, device::NoticeTarget::thread_queue(m_queue)) !=
        device::SoundResult::Ok) {
        m_device = 0;
        return;
    }
    for (device::WaveHeader& header : m_headers) {
        give_block(header);
        queue_buffer(header);
    }
}

RecorderPCMImpl::~RecorderPCMImpl() {
    {
        liba::Lock lock(m_lock);
        m_closing = true;
        if (m_device != 0) {
            // Every queued buffer comes back (a notice each) before reset returns; the thread pushes them
            // before it sees the quit posted below.
            device::wave_in_reset(m_device);
            device::wave_in_close(m_device);
        }
    }
    device::post_quit(m_queue);
    join();
}

void RecorderPCMImpl::give_block(device::WaveHeader& header) {
    SharedBuffer& block = m_blocks[static_cast<size_t>(&header - m_headers.data())];
    block = SharedBuffer(m_buffer_size);
    header.data = block.writable_data();  // the only share: no copy
    header.buffer_length = static_cast<uint32_t>(m_buffer_size);
}

void RecorderPCMImpl::queue_buffer(device::WaveHeader& header) {
    header.user = 0;
    header.flags = 0;
    header.bytes_recorded = 0;
    device::wave_in_prepare_header(m_device, header);
    if (device::wave_in_add_buffer(m_device, header) != device::SoundResult::Ok) {
        m_refused = true;
        os::log() << L"RecorderPCM: the input device refused a buffer\n";
    }
}

bool RecorderPCMImpl::all_buffers_back() const {
    for (const device::WaveHeader& header : m_headers) {
        if ((header.flags.load() & device::kHeaderDone) == 0) {
            return false;
        }
    }
    return true;
}

void RecorderPCMImpl::run() {
    set_priority(1);
    m_queue = device::current_queue();
    m_ready.set();
    for (;;) {
        device::Message message;
        if (device::get_message(message) <= 0) {
            return;  // WM_QUIT from the destructor
        }
        const device::Notice notice = device::notice_from_message(message);
        switch (notice.kind) {
            case device::NoticeKind::InputClose: {
                liba::Lock lock(m_lock);
                m_device = 0;
                m_stopped = true;
                break;
            }
            case device::NoticeKind::InputData:
                on_buffer_back(*notice.header);
                break;
            case device::NoticeKind::Wake: {
                liba::Lock lock(m_lock);
                m_marker_reached = notice.param;
                m_marker_event.set();
                break;
            }
            default:
                break;
        }
    }
}

void RecorderPCMImpl::on_buffer_back(device::WaveHeader& header) {
    liba::Lock lock(m_lock);
    device::wave_in_unprepare_header(m_device, header);
    // The block itself goes on (the recording queue keeps a share until it is written); the header
    // is given a fresh one below before it is queued again.
    const SharedBuffer& block = m_blocks[static_cast<size_t>(&header - m_headers.data())];
    m_owner.push_block(PCMData(SharedBuffer::slice(block, 0, static_cast<int>(header.bytes_recorded)),
                               m_channels, m_bits, m_sample_rate));
    if (all_buffers_back()) {
        // Capture has run out of buffers: sound is being lost, and this one is not queued again.
        m_healthy = false;
        return;
    }
    m_healthy = true;
    if (m_closing) {
        header.flags = 0;
        return;
    }
    give_block(header);
    queue_buffer(header);
}

bool RecorderPCMImpl::start_capture() {
    liba::Lock lock(m_lock);
    if (m_device == 0) {
        return false;
    }
    const bool started = device::wave_in_start(m_device) == device::SoundResult::Ok;
    m_stopped = !started;
    return started;
}

bool RecorderPCMImpl::stop_capture() {
    uintptr_t marker = 0;
    {
        liba::Lock lock(m_lock);
        if (m_stopped) {
            return true;
        }
        if (m_device == 0) {
            return false;
        }
        m_stopped = device::wave_in_stop(m_device) == device::SoundResult::Ok;
        marker = post_marker();
    }
    // The stop handed back the buffer being filled; wait until the thread has pushed it down the chain.
    wait_for_marker(marker);
    liba::Lock lock(m_lock);
    return m_stopped;
}

void RecorderPCMImpl::sync() {
    m_ready.wait();
    uintptr_t marker = 0;
    {
        liba::Lock lock(m_lock);
        marker = post_marker();
    }
    wait_for_marker(marker);
}

uintptr_t RecorderPCMImpl::post_marker() {
    const uintptr_t marker = ++m_marker_posted;
    m_marker_event.reset();
    device::post_wake(m_queue, marker);
    return marker;
}

void RecorderPCMImpl::wait_for_marker(uintptr_t marker) {
    for (;;) {
        m_marker_event.wait();
        liba::Lock lock(m_lock);
        if (m_marker_reached >= marker) {
            return;
        }
        m_marker_event.reset();
    }
}

bool RecorderPCMImpl::is_stopped() {
    liba::Lock lock(m_lock);
    return m_stopped;
}

bool RecorderPCMImpl::is_ok() {
    liba::Lock lock(m_lock);
    return m_device != 0 && m_healthy && !m_refused;
}

int RecorderPCMImpl::channels() {
    liba::Lock lock(m_lock);
    return m_channels;
}

int RecorderPCMImpl::sample_rate() {
    liba::Lock lock(m_lock);
    return m_sample_rate;
}

int RecorderPCMImpl::bits() {
    liba::Lock lock(m_lock);
    return m_bits;
}

int RecorderPCMImpl::bitrate() {
    liba::Lock lock(m_lock);
    return 8 * m_sample_rate * m_channels * ((m_bits + 7) / 8);
}

}  // namespace audio
