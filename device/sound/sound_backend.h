#pragma once
// The seam between the waveform devices and what really plays or captures sound. Every rule of the
// handheld's buffer model (queue order, done notices, DONE flags, reset, pause, volume) lives above this
// seam in the device core; a backend only moves PCM:
//   - output: the backend pulls bytes from the device's `OutputFeed` at its own pace (ALSA: as its short
//     buffer drains; memory: as the manual clock advances) and plays them;
//   - input: the backend hands captured bytes to the device's `InputSink`.
// A backend never calls the program and never waits for the thread that receives the notices.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

#include "device/sound/wave_types.h"

namespace device {

// Implemented by the output device core; called by the backend, from any one thread.
class OutputFeed {
  public:
    virtual ~OutputFeed() = default;
    // Copies up to `bytes` of queued sound, volume applied, into `dst` and hands finished buffers back.
    // Returns the bytes copied: fewer when less is queued, 0 while paused. Never blocks.
    virtual size_t take(uint8_t* dst, size_t bytes) = 0;
    // Blocks until sound is queued and the device is not paused (true), or the device is closing (false).
    virtual bool wait_for_sound() = 0;
    // True once since the last call when queued sound was thrown away (reset): the backend may drop what
    // it still holds so that the stop is heard at once.
    virtual bool take_discard() = 0;
    // The backend has failed for good (device unplugged, stream broken).
    virtual void lost() = 0;
};

// Implemented by the input device core; called by the backend, from any one thread.
class InputSink {
  public:
    virtual ~InputSink() = default;
    // Hands `bytes` of captured sound to the queued buffers, handing full ones back. Returns the bytes
    // taken; the rest is dropped (capture stopped, or no buffer queued: an overrun).
    virtual size_t put(const uint8_t* src, size_t bytes) = 0;
    // Lets `read` write captured bytes straight into the front queued buffer, with no copy between: it
    // is given the buffer's free room and answers the bytes it wrote there; a buffer that is full is
    // handed back as `put` hands it. False, without calling `read`, when no buffer takes bytes (capture
    // stopped, or none queued); the backend then reads them into `put`, which counts them as dropped.
    virtual bool capture_into(const std::function<size_t(uint8_t* room, size_t bytes)>& read) = 0;
    // Blocks until capture runs (true) or the device is closing (false).
    virtual bool wait_for_capture() = 0;
    virtual bool is_capturing() = 0;
    virtual void lost() = 0;
};

// One open stream of a backend. Destroying it stops it: once the destructor has returned, the backend
// never calls its feed or sink again.
class SoundStream {
  public:
    virtual ~SoundStream() = default;
    // Asked when the program queues a buffer of `bytes`; false refuses it (the call fails with NoMemory).
    virtual bool accept_buffer(size_t /*bytes*/) { return true; }
};

class SoundBackend {
  public:
    virtual ~SoundBackend() = default;
    // Null when the device cannot be opened with that format.
    virtual std::unique_ptr<SoundStream> open_output(const WaveFormat& format, OutputFeed& feed) = 0;
    virtual std::unique_ptr<SoundStream> open_input(const WaveFormat& format, InputSink& sink) = 0;
};

// The backend that devices opened from now on use. By default ALSA, or the one named by the
// environment variable TAMBERLIVOXEN_SOUND ("alsa" or "memory"). Tests install a memory backend.
std::shared_ptr<SoundBackend> sound_backend();
void set_sound_backend(std::shared_ptr<SoundBackend> backend);

}  // namespace device
