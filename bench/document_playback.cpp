// The document's playback path on the in-memory sound device, on a Release build:
//   bench_document_playback [seconds of audio, default 30]
// 1. The CPU cost of playing a 44.1 kHz stereo MP3 (128 kbit/s) with every stage on (two equalizer
//    bands, the level filter's booster, gate and limiter, half speed with the pitch kept), as a
//    percentage of one core: process CPU time over the seconds of sound played. Goal: under 2 %.
// 2. The time from a seek to the first sample of the new place at the device, in device time: what
//    the player has queued (six buffers of 200 ms and its pending block) plays first.
#include <time.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "audio/codecs/mp3/encoder_mp3.h"
#include "audio/pipeline/connect.h"
#include "device/base/clock.h"
#include "device/base/text_encoding.h"
#include "device/sound/memory/memory_sound_backend.h"
#include "device/sound/sound_backend.h"
#include "document/document.h"
#include "foundation/path_macros.h"

namespace {

constexpr int kRate = 44100;

class ByteSink : public audio::Consumer<audio::MP3Data> {
  public:
    void on_data(const audio::MP3Data& data) override {
        const int n = std::min(data.frame_length, data.buffer.length());
        bytes.insert(bytes.end(), data.buffer.data(), data.buffer.data() + n);
    }
    std::vector<uint8_t> bytes;
};

void write_mp3(const std::string& path, int seconds) {
    audio::EncoderMP3 encoder(128000);
    ByteSink sink;
    audio::connect<audio::MP3Data>(&encoder, &sink);
    std::vector<int16_t> block(4410 * 2);
    long long n = 0;
    for (int b = 0; b < seconds * 10; ++b) {
        for (size_t i = 0; i < block.size(); i += 2, ++n) {
            block[i] = static_cast<int16_t>(9000 * std::sin(2 * M_PI * 440.0 * n / kRate));
            block[i + 1] = static_cast<int16_t>(7000 * std::sin(2 * M_PI * 1234.5 * n / kRate));
        }
        encoder.on_data(
            audio::PCMData(SharedBuffer(static_cast<int>(block.size() * 2), block.data()), 2, 16, kRate));
    }
    encoder.finish();
    audio::connect<audio::MP3Data>(&encoder, nullptr);
    FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(sink.bytes.data(), 1, sink.bytes.size(), f);
    std::fclose(f);
}

// A 16-bit stereo WAV whose every frame holds its own number (low half left, high half right): the
// device's record then tells where in the file the sound being played came from.
void write_counting_wav(const std::string& path, int frames) {
    std::vector<uint8_t> out(44 + size_t(frames) * 4);
    auto put32 = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            out[at + i] = static_cast<uint8_t>(v >> (8 * i));
    };
    auto put16 = [&](size_t at, uint16_t v) {
        out[at] = static_cast<uint8_t>(v);
        out[at + 1] = static_cast<uint8_t>(v >> 8);
    };
    std::memcpy(out.data(), "RIFF", 4);
    put32(4, static_cast<uint32_t>(out.size() - 8));
    std::memcpy(out.data() + 8, "WAVEfmt ", 8);
    put32(16, 16);
    put16(20, 1);
    put16(22, 2);
    put32(24, kRate);
    put32(28, kRate * 4);
    put16(32, 4);
    put16(34, 16);
    std::memcpy(out.data() + 36, "data", 4);
    put32(40, static_cast<uint32_t>(frames * 4));
    for (int i = 0; i < frames; ++i) {
        put32(44 + size_t(i) * 4, static_cast<uint32_t>(i));
    }
    FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(out.data(), 1, out.size(), f);
    std::fclose(f);
}

double process_cpu_seconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

std::vector<PlaylistItem> one_item(const std::string& path) {
    PlaylistItem item;
    item.path = device::decode_file_name(path);
    return {item};
}

// Device time in 20 ms steps, the tick every 200 ms; returns when playback has ended.
void play_out(Document& doc, int limit_ms) {
    for (int t = 0; t < limit_ms && (doc.is_playing() || !doc.player().is_idle()); t += 20) {
        device::Clock::advance(20);
        doc.player().sync();
        if (t % 200 == 0) {
            doc.on_timer();
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    const int seconds = argc > 1 ? std::max(2, std::atoi(argv[1])) : 30;
    char folder_template[] = "/tmp/tlx-bench-XXXXXX";
    const std::string folder = mkdtemp(folder_template);
    setenv("TAMBERLIVOXEN_HOME", folder.c_str(), 1);
    setenv("TAMBERLIVOXEN_REGISTRY", (folder + "/registry.reg").c_str(), 1);
    setenv("TAMBERLIVOXEN_DOCUMENTS", folder.c_str(), 1);
    os::reload_special_folders();
    device::Clock::use_manual(1000);
    auto backend = std::make_shared<device::MemorySoundBackend>();
    device::set_sound_backend(backend);

    const std::string mp3 = folder + "/bench.mp3";
    write_mp3(mp3, seconds);
    {
        Document doc;
        UserSettings s = doc.settings();
        s.equalizer[0] = EqualizerBand(200.0, 4.0, 1.0, true);
        s.equalizer[1] = EqualizerBand(3000.0, -6.0, 2.0, true);
        doc.set_settings(s);
        doc.apply_equalizers();
        doc.set_booster(2);
        doc.set_noise(1);
        doc.set_limiter(1);
        doc.set_speed(0.5, true);
        doc.set_playlist(L"", one_item(mp3), 0, false);
        const double cpu0 = process_cpu_seconds();
        const auto wall0 = std::chrono::steady_clock::now();
        doc.play_item(0);
        play_out(doc, (seconds * 2 + 10) * 1000);
        const double cpu = process_cpu_seconds() - cpu0;
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall0).count();
        const double played = double(backend->played_size()) / (kRate * 4);
        std::printf("playing a 44.1 kHz stereo MP3, every stage on (half speed: %.1f s of sound heard)\n",
                    played);
        std::printf(
            "  CPU %.3f s over %.1f s of sound: %.2f %% of one core (goal: under 2 %%); wall %.3f s\n", cpu,
            played, 100.0 * cpu / played, wall);
    }
    backend->clear_played();
    const std::string wav = folder + "/count.wav";
    write_counting_wav(wav, 20 * kRate);
    {
        Document doc;
        doc.set_settings(UserSettings());  // every stage neutral again: the samples arrive unchanged
        doc.apply_equalizers();
        doc.set_speed(1.0, false);
        doc.set_booster(0);
        doc.set_noise(0);
        doc.set_limiter(0);
        doc.set_playlist(L"", one_item(wav), 0, false);
        doc.play_item(0);
        for (int t = 0; t < 2000; t += 10) {
            device::Clock::advance(10);
            doc.player().sync();
        }
        const int target = 12 * kRate + 123;  // a sample value not heard before: 12 s in
        doc.seek_to_fraction(double(target) / (20 * kRate));
        const size_t from = backend->played_size();
        const uint32_t wanted = static_cast<uint32_t>(doc.get_position() / 4);
        int waited = 0;
        bool found = false;
        while (!found && waited < 10000) {
            device::Clock::advance(10);
            doc.player().sync();
            waited += 10;
            const std::vector<uint8_t> played = backend->played();
            for (size_t i = from; i + 3 < played.size(); i += 4) {
                const uint32_t frame = uint32_t(played[i]) | uint32_t(played[i + 1]) << 8 |
                                       uint32_t(played[i + 2]) << 16 | uint32_t(played[i + 3]) << 24;
                if (frame == wanted) {
                    found = true;
                    break;
                }
            }
        }
        std::printf("seek to the first new sample at the device: %d ms of device time%s\n", waited,
                    found ? "" : " (not reached)");
        doc.stop();
    }
    device::set_sound_backend(nullptr);
    std::filesystem::remove_all(folder);
    return 0;
}
