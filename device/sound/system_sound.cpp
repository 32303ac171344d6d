#include "device/sound/system_sound.h"

#include <cstring>
#include <fstream>
#include <iterator>
#include <mutex>

#include "device/base/clock.h"
#include "device/base/text_encoding.h"
#include "device/sound/notice_channel.h"
#include "device/sound/wave_out.h"
#include "device/system/special_folders.h"
#include "device/thread/sleep.h"

namespace device {
namespace {

// A system sound is a beep, not a song: larger files are refused unread.
constexpr std::streamoff kMaxSoundBytes = 4 * 1024 * 1024;
// How long past its length a sound may take before the device is reset and the call returns.
constexpr uint64_t kGraceMs = 2000;
constexpr uint64_t kManualStepMs = 10;

struct SoundFile {
    WaveFormat format;
    std::vector<uint8_t> data;
};

uint32_t read_u32(const std::string& bytes, size_t at) {
    uint32_t value = 0;
    std::memcpy(&value, bytes.data() + at, 4);  // little-endian host, as everywhere in the layer
    return value;
}

uint16_t read_u16(const std::string& bytes, size_t at) {
    uint16_t value = 0;
    std::memcpy(&value, bytes.data() + at, 2);
    return value;
}

// The fmt and data chunks of a RIFF WAVE file of 8- or 16-bit PCM; false for anything else.
bool parse_wav(const std::string& bytes, SoundFile& out) {
    if (bytes.size() < 12 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 4, "WAVE") != 0) {
        return false;
    }
    bool have_format = false;
    size_t at = 12;
    while (at + 8 <= bytes.size()) {
        const uint32_t size = read_u32(bytes, at + 4);
        const size_t body = at + 8;
        const size_t available = std::min<size_t>(size, bytes.size() - body);
        if (bytes.compare(at, 4, "fmt ") == 0 && available >= 16) {
            const int tag = read_u16(bytes, body);
            const int channels = read_u16(bytes, body + 2);
            const int rate = static_cast<int>(read_u32(bytes, body + 4));
            const int bits = read_u16(bytes, body + 14);
            if (tag != 1 || (channels != 1 && channels != 2) || (bits != 8 && bits != 16) || rate < 1000 ||
                rate > 192000) {
                return false;
            }
            out.format = WaveFormat::pcm(channels, rate, bits);
            have_format = true;
        } else if (bytes.compare(at, 4, "data") == 0 && have_format) {
            const size_t frames = available / out.format.block_align;
            out.data.assign(
                bytes.begin() + static_cast<std::ptrdiff_t>(body),
                bytes.begin() + static_cast<std::ptrdiff_t>(body + frames * out.format.block_align));
            return !out.data.empty();
        }
        at = body + size + (size & 1u);
    }
    return false;
}

bool load_sound(const std::wstring& name, SoundFile& out) {
    std::wstring path = name;
    if (name.find(L'/') == std::wstring::npos) {
        path = special_folder_path(SpecialFolder::System) + L"/" + name;
    }
    std::ifstream file(encode_file_name(path), std::ios::binary);
    if (!file) {
        return false;
    }
    file.seekg(0, std::ios::end);
    const std::streamoff size = file.tellg();
    if (size <= 0 || size > kMaxSoundBytes) {
        return false;
    }
    file.seekg(0);
    std::string bytes(static_cast<size_t>(size), '\0');
    file.read(bytes.data(), size);
    return file.gcount() == size && parse_wav(bytes, out);
}

std::mutex g_events_mutex;
std::vector<SystemSoundEvent> g_events;

// Plays the data as one buffer and waits for the device to hand it back; closing the device then
// lets the backend play out what it still holds (ALSA drains its short buffer).
void play_to_end(SoundFile& sound) {
    NoticeChannel channel;
    WaveOutId id = 0;
    if (wave_out_open(id, sound.format, channel) != SoundResult::Ok) {
        return;
    }
    WaveHeader header;
    header.data = sound.data.data();
    header.buffer_length = static_cast<uint32_t>(sound.data.size());
    bool queued = wave_out_prepare_header(id, header) == SoundResult::Ok &&
                  wave_out_write(id, header) == SoundResult::Ok;
    const uint64_t length_ms = uint64_t(sound.data.size()) * 1000 / sound.format.avg_bytes_per_sec;
    const uint64_t deadline = Clock::now_ms() + length_ms + kGraceMs;
    while (queued && (header.flags.load() & kHeaderDone) == 0 && Clock::now_ms() < deadline) {
        while (channel.poll()) {
        }
        if (Clock::is_manual()) {
            Clock::advance(kManualStepMs);
        } else {
            sleep_ms(2);
        }
    }
    if ((header.flags.load() & kHeaderDone) == 0) {
        wave_out_reset(id);  // a device that stalled: give the sound up
    }
    wave_out_unprepare_header(id, header);
    wave_out_close(id);
}

}  // namespace

bool play_system_sound(const std::wstring& name) {
    SoundFile sound;
    if (!load_sound(name, sound)) {
        return false;
    }
    SystemSoundEvent event;
    event.name = name;
    event.started_ms = Clock::now_ms();
    play_to_end(sound);
    event.ended_ms = Clock::now_ms();
    std::lock_guard<std::mutex> lock(g_events_mutex);
    g_events.push_back(event);
    return true;
}

std::vector<SystemSoundEvent> system_sounds_played() {
    std::lock_guard<std::mutex> lock(g_events_mutex);
    return g_events;
}

void clear_system_sounds_played() {
    std::lock_guard<std::mutex> lock(g_events_mutex);
    g_events.clear();
}

}  // namespace device
