// The cost of the recording stages (muter, record level control, record level meter, time meter) in
// multiples of real time, for 44.1 kHz 16-bit stereo in 5000-frame blocks as the recorder delivers them.
// The level control at 0.5 hands blocks on untouched; at any other level it scales every sample in
// double arithmetic, the costliest step before the encoder.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <vector>

#include "audio/pipeline/connect.h"
#include "audio/record/level_meter_record.h"
#include "audio/record/muter.h"
#include "audio/record/record_level_control.h"
#include "audio/record/time_meter.h"

namespace {

using audio::PCMData;

class Pusher : public audio::Provider<PCMData> {
  public:
    PCMData get_data(int /*maximum*/) override { return PCMData(); }
    void send(const PCMData& block) { push(block); }
};

class Sink : public audio::Consumer<PCMData> {
  public:
    void on_data(const PCMData& block) override { m_bytes += block.buffer.length(); }
    long long m_bytes = 0;
};

double run(double level, bool muted, int seconds) {
    audio::Muter muter;
    muter.set_muted(muted);
    audio::RecordLevelControl level_control;
    level_control.set_level(level);
    audio::LevelMeterRecord level_meter(2.0);
    level_meter.set_threshold(0.1);
    audio::TimeMeter time_meter;
    Pusher recorder;
    Sink sink;
    audio::connect<PCMData>(&recorder, &muter);
    audio::connect<PCMData>(&muter, &level_control);
    audio::connect<PCMData>(&level_control, &level_meter);
    audio::connect<PCMData>(&level_meter, &time_meter);
    audio::connect<PCMData>(&time_meter, &sink);

    constexpr int kFrames = 5000;
    std::vector<int16_t> samples(kFrames * 2);
    for (int i = 0; i < kFrames; ++i) {
        const auto v = static_cast<int16_t>(12000 * std::sin(i * 2 * M_PI * 440 / 44100));
        samples[2 * i] = v;
        samples[2 * i + 1] = static_cast<int16_t>(-v);
    }
    const int blocks = seconds * 44100 / kFrames;
    const auto start = std::chrono::steady_clock::now();
    for (int b = 0; b < blocks; ++b) {
        // A fresh buffer per block, as the recorder copies each one out of its device buffer.
        const PCMData block(SharedBuffer(kFrames * 4, samples.data()), 2, 16, 44100);
        recorder.send(block);
    }
    const double spent = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    audio::connect<PCMData>(&time_meter, nullptr);
    audio::connect<PCMData>(&recorder, nullptr);
    return time_meter.get_time() / spent;
}

}  // namespace

int main() {
    constexpr int kSeconds = 600;
    std::printf("recording stages, 44.1 kHz 16-bit stereo, %d s of sound in 5000-frame blocks\n", kSeconds);
    std::printf("level 0.5 (pass-through): %10.0f x real time\n", run(0.5, false, kSeconds));
    std::printf("level 0.7 (scaled):       %10.0f x real time\n", run(0.7, false, kSeconds));
    std::printf("level 0.2, muted:         %10.0f x real time\n", run(0.2, true, kSeconds));
    return 0;
}
