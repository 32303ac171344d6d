#pragma once
// The recorder's thread object: owns the input device and its 20 buffers; the device reports to the
// thread's own message queue (as the handheld delivers a thread-callback device's notices), and the
// thread handles them there (private to audio/devices).
#include <array>
#include <atomic>
#include <cstdint>
#include <vector>

#include "device/sound/notice_target.h"
#include "device/sound/wave_types.h"
#include "foundation/critical_section.h"
#include "foundation/event.h"
#include "foundation/shared_buffer.h"
#include "foundation/thread.h"

namespace audio {

class RecorderPCM;

class RecorderPCMImpl : public liba::Thread {
  public:
    static constexpr int kBuffers = 20;
    static constexpr int kFramesPerBuffer = 5000;

    RecorderPCMImpl(int channels, int sample_rate, int bits, RecorderPCM& owner);
    ~RecorderPCMImpl() override;

    bool start_capture();
    bool stop_capture();
    void sync();
    bool is_stopped();
    bool is_ok();
    int channels();
    int sample_rate();
    int bits();
    int bitrate();

  protected:
    void run() override;

  private:
    void on_buffer_back(device::WaveHeader& header);
    bool all_buffers_back() const;
    void queue_buffer(device::WaveHeader& header);
    // Gives the header a new block of the buffer size to be filled.
    void give_block(device::WaveHeader& header);

    liba::CriticalSection m_lock;
    RecorderPCM& m_owner;
    std::atomic<device::QueueId> m_queue{0};  // the thread's message queue, known once `m_ready` is set
    liba::Event m_ready;
    std::array<device::WaveHeader, kBuffers> m_headers;
    // Each header's bytes: a block of its own that goes down the chain as it is when it comes back full
    // (the header gets a new block before it is queued again), so no captured byte is copied here.
    std::array<SharedBuffer, kBuffers> m_blocks;
    device::WaveInId m_device = 0;
    int m_buffer_size = 0;  // bytes
    bool m_healthy = true;
    bool m_refused = false;  // the device refused a buffer: capture would run short and lose sound
    bool m_stopped = false;
    bool m_closing = false;
    int m_channels = 0;
    int m_sample_rate = 0;
    int m_bits = 0;
    // `stop` waits until the thread has pushed what the stop handed back: it posts a marker behind the
    // device's notice and waits for the thread to reach it.
    uintptr_t post_marker();  // under m_lock
    void wait_for_marker(uintptr_t marker);
    uintptr_t m_marker_posted = 0;
    uintptr_t m_marker_reached = 0;
    liba::Event m_marker_event;
};

}  // namespace audio
