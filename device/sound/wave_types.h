#pragma once
// Value types of the waveform devices, with the handheld's numbers: the PCM format record, the buffer
// header the program prepares and queues, the header flags and the results the calls return.
//
// Units: a sample frame is one sample of every channel; lengths are bytes; rates are frames per second.
#include <atomic>
#include <cstdint>

namespace device {

// The device handles: small ids, 0 = none. A closed id is looked up and found missing.
using WaveOutId = uint32_t;
using WaveInId = uint32_t;

// PCM (tag 1) with 8-bit unsigned or 16-bit signed little-endian samples, interleaved.
struct WaveFormat {
    uint16_t format_tag = 1;
    uint16_t channels = 0;
    uint32_t samples_per_sec = 0;
    uint32_t avg_bytes_per_sec = 0;
    uint16_t block_align = 0;
    uint16_t bits_per_sample = 0;

    // A PCM format with block align and byte rate derived from the other three.
    static WaveFormat pcm(int channels, int sample_rate, int bits);
    bool is_valid() const;
};

// Header flags, with the handheld's values.
enum WaveHeaderFlag : uint32_t {
    kHeaderDone = 0x01,      // the device has handed the buffer back; stays set until it is queued again
    kHeaderPrepared = 0x02,  // prepared for the device
    kHeaderInQueue = 0x10,   // queued at the device
};

// One buffer as the program hands it to a device. The program owns the memory; the device only reads
// `data` (output) or writes it (input) between queueing and the done notice.
struct WaveHeader {
    uint8_t* data = nullptr;
    uint32_t buffer_length = 0;   // bytes: to play (output) or capacity (input)
    uint32_t bytes_recorded = 0;  // input only: bytes captured into `data`
    uintptr_t user = 0;           // the program's own word
    // WaveHeaderFlag bits. Atomic because the owner may look at the flags of all its headers (to see how
    // many are back) while the device changes those of the buffer it is filling.
    std::atomic<uint32_t> flags{0};
    uint32_t loops = 0;
};

// Results of the device calls, with the handheld's numbers.
enum class SoundResult : uint32_t {
    Ok = 0,
    Error = 1,
    BadDeviceId = 2,
    InvalidHandle = 5,
    NoDriver = 6,
    NoMemory = 7,
    BadFormat = 32,
    StillPlaying = 33,
    Unprepared = 34,
};

// The volume word: the low 16 bits are the left channel, the high 16 bits the right; 0xFFFF is full.
constexpr uint32_t kFullVolume = 0xFFFFFFFFu;
constexpr uint32_t pack_volume(uint16_t left, uint16_t right) {
    return static_cast<uint32_t>(left) | (static_cast<uint32_t>(right) << 16);
}

}  // namespace device
