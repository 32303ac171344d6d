#pragma once
// The player's thread object (private to audio/devices): the output device, its six buffers, the
// pending block and the idle -> playing -> draining machine, driven by the device's notices and the UI
// thread's wake-ups, all arriving in the thread's own message queue (as the handheld delivers a
// thread-callback device's notices). Every field is guarded by the owner's lock.
#include <array>
#include <atomic>
#include <cstdint>
#include <vector>

#include "audio/pipeline/pcm_data.h"
#include "device/sound/notice_target.h"
#include "device/sound/wave_types.h"
#include "foundation/event.h"
#include "foundation/thread.h"

namespace audio {

class PlayerPCM;

class PlayerPCMImpl : public liba::Thread {
  public:
    static constexpr int kBuffers = 6;
    static constexpr int kBufferMs = 200;
    static constexpr int kFramesPerPull = 16384;

    enum class State { Idle = 0, Playing = 1, Draining = 2 };

    explicit PlayerPCMImpl(PlayerPCM& owner);
    ~PlayerPCMImpl() override;

    enum class Request { Play, Stop, Pause };

    // Requests from the UI thread: wait until the thread is ready, set the flags, wake it.
    bool request(Request request);
    bool pause_requested() const { return m_pause_request; }
    void set_volume(double volume);
    double volume();
    bool is_ok();
    bool is_idle();
    void sync();

  protected:
    void run() override;

  private:
    void on_wake();
    void on_open();
    void on_done(device::WaveHeader& header);
    void on_close();
    void open_device();
    void continue_playing();
    bool resume_after_dry();
    bool fill();
    bool all_free() const;
    bool same_format_as_device(const PCMData& block) const;
    void fail(const char* why);
    void apply_volume();
    void reach_marker(uintptr_t marker);

    PlayerPCM& m_owner;
    std::atomic<device::QueueId> m_queue{0};  // the thread's message queue, known once `m_ready` is set
    liba::Event m_ready;

    device::WaveOutId m_device = 0;
    std::array<device::WaveHeader, kBuffers> m_headers;
    std::vector<std::vector<uint8_t>> m_buffers;
    double m_volume = 1.0;
    int m_channels = 0;
    int m_bits = 0;
    int m_sample_rate = 0;
    int m_buffer_size = 0;  // bytes
    PCMData m_pending;
    State m_state = State::Idle;
    bool m_device_paused = false;
    bool m_failed = false;
    bool m_ran_dry = false;  // draining because the provider had nothing more, not because of a stop
    // `sync`: a marker posted behind everything else, and how far the thread has got.
    uintptr_t m_marker_posted = 0;
    uintptr_t m_marker_reached = 0;
    int m_marker_reposts = 0;
    liba::Event m_marker_event;
    std::atomic<bool> m_play_request{false};
    std::atomic<bool> m_pause_request{false};
    std::atomic<bool> m_stop_request{false};  // taken by the next wake, even when a play follows at once
};

}  // namespace audio
