// The document's recording road on the in-memory sound device, on a Release build:
//   bench_document_recording [seconds of sound, default 60] [capture speed, default 4 x real time]
// 1. From Stop to the file closed, in milliseconds of real time, for a 44.1 kHz stereo MP3 recording
//    (128 kbit/s): what the encoder behind the queue still has to code when the user stops. Capture
//    runs at the given multiple of real time (on the manual clock), so a queue that the encoder cannot
//    keep up with shows as a backlog; the end sound is left out (it takes device time only).
// 2. From Record to the first captured frame, in milliseconds on the real clock: the device opening,
//    the start sound (played to its end before capture) and the start; the median of five.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "device/base/clock.h"
#include "device/base/text_encoding.h"
#include "device/sound/memory/memory_sound_backend.h"
#include "device/sound/sound_backend.h"
#include "device/system/memory_status.h"
#include "device/system/run_at_time.h"
#include "document/document.h"
#include "foundation/path_macros.h"

namespace {

using Wall = std::chrono::steady_clock;

// Notes nothing: the bench's documents register no starts with the system.
class NoRunAtTime : public device::RunAtTimeBackend {
  public:
    bool set(const std::wstring&, const std::optional<SYSTEMTIME>&) override { return true; }
};

std::vector<uint8_t> stereo_tones(int frames, int rate) {
    std::vector<uint8_t> out(static_cast<size_t>(frames) * 4);
    for (int i = 0; i < frames; ++i) {
        const auto l = static_cast<int16_t>(9000 * std::sin(2 * M_PI * 440.0 * i / rate));
        const auto r = static_cast<int16_t>(7000 * std::sin(2 * M_PI * 1234.5 * i / rate));
        out[size_t(i) * 4] = static_cast<uint8_t>(l);
        out[size_t(i) * 4 + 1] = static_cast<uint8_t>(l >> 8);
        out[size_t(i) * 4 + 2] = static_cast<uint8_t>(r);
        out[size_t(i) * 4 + 3] = static_cast<uint8_t>(r >> 8);
    }
    return out;
}

void use_format(Document& doc, const wchar_t* codec, int channels, int rate, int bit_rate) {
    UserSettings s = doc.settings();
    s.codec = codec;
    s.channels = channels;
    s.samples = rate;
    s.bits = 16;
    s.bitrate = bit_rate;
    doc.set_settings(s);
}

}  // namespace

int main(int argc, char** argv) {
    const int seconds = argc > 1 ? std::max(2, std::atoi(argv[1])) : 60;
    const double speed = argc > 2 ? std::max(0.5, std::atof(argv[2])) : 4.0;
    char folder_template[] = "/tmp/tlx-bench-XXXXXX";
    const std::string folder = mkdtemp(folder_template);
    setenv("TAMBERLIVOXEN_HOME", folder.c_str(), 1);
    setenv("TAMBERLIVOXEN_REGISTRY", (folder + "/registry.reg").c_str(), 1);
    setenv("TAMBERLIVOXEN_DOCUMENTS", folder.c_str(), 1);
    // The system sounds as the build staged them, beside the bench folder.
    const std::string sounds =
        std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path().string() + "/system";
    setenv("TAMBERLIVOXEN_SYSTEM", sounds.c_str(), 1);
    os::reload_special_folders();
    device::set_available_physical_memory(1000000000);
    device::set_run_at_time_backend(std::make_shared<NoRunAtTime>());
    const int rate = 44100;

    device::Clock::use_manual(1000);
    auto backend = std::make_shared<device::MemorySoundBackend>();
    device::set_sound_backend(backend);
    {
        Document doc;
        use_format(doc, L"mp3", 2, rate, 128000);
        backend->supply_capture(stereo_tones(seconds * rate, rate));
        if (!doc.record(device::decode_file_name(folder))) {
            std::fprintf(stderr, "the recording did not start\n");
            return 1;
        }
        const auto step = std::chrono::microseconds(static_cast<long>(50000 / speed));
        auto next = Wall::now();
        for (int ms = 0; ms < seconds * 1000 + 200; ms += 50) {
            device::Clock::advance(50);
            next += step;
            std::this_thread::sleep_until(next);
        }
        const int backlog = doc.active_buffer().get_queued_bytes();
        const auto t0 = Wall::now();
        doc.stop(nullptr);
        const double stop_ms = std::chrono::duration<double, std::milli>(Wall::now() - t0).count();
        std::printf("%d s of 44.1 kHz stereo MP3 (128 kbit/s), captured at %.1f x real time\n", seconds,
                    speed);
        std::printf("  queued at Stop: %d bytes (%.2f s of sound)\n", backlog, backlog / (rate * 4.0));
        std::printf("  Stop to the file closed: %.1f ms\n", stop_ms);
    }

    device::Clock::use_real();
    backend = std::make_shared<device::MemorySoundBackend>();
    device::set_sound_backend(backend);
    std::vector<double> starts;
    {
        Document doc;
        use_format(doc, L"PCM", 1, 22050, 344000);
        for (int i = 0; i < 5; ++i) {
            backend->supply_capture(std::vector<uint8_t>(22050 * 2, 0));
            const size_t before = backend->capture_starts().size();
            const uint64_t t0 = device::Clock::now_ms();
            doc.record(device::decode_file_name(folder));
            while (backend->capture_starts().size() == before) {
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            }
            starts.push_back(double(backend->capture_starts().back() - t0));
            doc.stop(nullptr);
        }
    }
    std::sort(starts.begin(), starts.end());
    std::printf(
        "Record to the first captured frame (the start sound included): median %.0f ms, "
        "range %.0f..%.0f ms\n",
        starts[2], starts.front(), starts.back());
    return 0;
}
