#pragma once
// The in-memory sound backend, for tests: output plays into a byte record a test reads, input captures
// from PCM a test supplies. Both are paced by device::Clock: in manual mode every advance plays or
// captures exactly the frames that the elapsed milliseconds hold (rate x ms / 1000, counted from the
// stream's opening), on the advancing thread, so a test decides when each buffer completes. In real mode
// a small pacing thread does the same every few milliseconds.
//
// Faults a test can inject: opens refused, the next buffers refused, and every open stream lost.
// Safe to use from any thread.
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "device/sound/sound_backend.h"

namespace device {

class MemorySoundBackend : public SoundBackend {
  public:
    MemorySoundBackend();
    ~MemorySoundBackend() override;

    std::unique_ptr<SoundStream> open_output(const WaveFormat& format, OutputFeed& feed) override;
    std::unique_ptr<SoundStream> open_input(const WaveFormat& format, InputSink& sink) override;

    // Everything played so far by every output stream, in order, volume applied.
    std::vector<uint8_t> played() const;
    size_t played_size() const;
    // The format of the most recently opened output stream, and how many output streams were opened.
    WaveFormat last_output_format() const;
    int output_opens() const;
    void clear_played();

    // When each output stream opened and closed, on the device clock, and how much had been played by
    // then: a test reads gaps and device reopenings between two stretches of sound from it.
    struct OutputEvent {
        enum Kind { Opened, Closed } kind = Opened;
        uint64_t ms = 0;
        size_t played_bytes = 0;
        WaveFormat format;
    };
    std::vector<OutputEvent> output_timeline() const;

    // PCM to capture, appended behind what is still waiting; capture takes it as time passes.
    void supply_capture(const std::vector<uint8_t>& bytes);
    // Everything the input devices took into their buffers, in order.
    std::vector<uint8_t> captured() const;
    size_t capture_waiting() const;
    // The device clock at each input stream's first capture after opening (a test checks what happened
    // before capture began).
    std::vector<uint64_t> capture_starts() const;

    // Faults.
    void set_refuse_open(bool refuse);
    void refuse_next_buffers(int count);
    // Every open stream reports itself lost to its device.
    void lose_devices();

    struct Shared;
    struct StreamState;

  private:
    std::shared_ptr<Shared> m_shared;
};

}  // namespace device
