// The cost of the playback DSP stages in multiples of real time, for 44.1 kHz 16-bit stereo pulled
// in 200 ms blocks as the player does: each stage alone, then the chain the document builds (three
// equalizer bands, fast play, stretch, level filter) for some speed settings. Goal: the chain with
// three bands, the level filter and speed 1.5 with pitch lock runs at 900x or more on one core.
// Run pinned on a Release build: taskset -c 2 bench_dsp_stages [chain [runs]]
#include <time.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "audio/dsp/equalizer_pcm.h"
#include "audio/dsp/fast_play.h"
#include "audio/dsp/level_filter.h"
#include "audio/dsp/speed_stages.h"
#include "audio/dsp/stretch_filter.h"
#include "audio/pipeline/connect.h"
#include "audio/pipeline/null_processor.h"

namespace {

using audio::PCMData;

constexpr int kRate = 44100;
constexpr int kSeconds = 60;
constexpr int kPlayerFrames = 8820;

// Serves kSeconds of music-like sound (two tones under a swell, a little noise) from one prepared
// buffer, in slices that share it, as a reader would hand out its blocks.
class Source : public audio::Provider<PCMData> {
  public:
    Source() {
        std::mt19937 random(1);
        std::uniform_real_distribution<double> noise(-1, 1);
        const int frames = kRate * 4;
        std::vector<int16_t> samples(static_cast<size_t>(frames) * 2);
        for (int i = 0; i < frames; ++i) {
            const double swell = 0.55 + 0.45 * std::sin(2 * M_PI * i / (kRate * 1.3));
            for (int c = 0; c < 2; ++c) {
                const double v =
                    swell * (0.5 * std::sin(2 * M_PI * (220 + 110 * c) * i / kRate) +
                             0.25 * std::sin(2 * M_PI * 1875 * i / kRate) + 0.03 * noise(random));
                samples[static_cast<size_t>(i) * 2 + c] = static_cast<int16_t>(v * 32767);
            }
        }
        m_loop = SharedBuffer(static_cast<int>(samples.size() * 2), samples.data());
    }
    PCMData get_data(int maximum) override {
        if (m_left <= 0) {
            return PCMData();
        }
        const int loop_frames = m_loop.length() / 4;
        const int frames = std::min({maximum, m_left, loop_frames - m_at});
        PCMData block(SharedBuffer(m_loop, m_at * 4, frames * 4), 2, 16, kRate);
        m_at = (m_at + frames) % loop_frames;
        m_left -= frames;
        return block;
    }

  private:
    SharedBuffer m_loop;
    int m_at = 0;
    int m_left = kRate * kSeconds;
};

// Seconds of processor time used by this thread: on a shared machine wall time mostly measures the
// other processes.
double cpu_seconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + t.tv_nsec * 1e-9;
}

// Pulls the chain's last stage to its end and returns multiples of real time (input seconds per
// second of processor time).
double run(audio::Provider<PCMData>& last) {
    const double start = cpu_seconds();
    long long bytes = 0;
    for (PCMData b = last.get_data(kPlayerFrames); !b.empty(); b = last.get_data(kPlayerFrames)) {
        bytes += b.buffer.length();
    }
    const double used = cpu_seconds() - start;
    if (bytes == 0) {
        std::printf("  (no output)\n");
    }
    return kSeconds / used;
}

void band_setup(audio::EqualizerPCM& band, double hz, double db, double octaves) {
    band.set_frequency(hz);
    band.set_gain(db);
    band.set_bandwidth(octaves);
}

// The best of several runs in this process, since other work on the machine only ever slows a run down.
int g_runs = 7;

void report(const char* name, const std::function<double()>& measure) {
    double times = 0;
    for (int i = 0; i < g_runs; ++i) {
        times = std::max(times, measure());
    }
    std::printf("%-58s %8.0fx real time\n", name, times);
}

void single_stages() {
    report("equalizer band (1 kHz, +6 dB, 1 octave)", [] {
        Source source;
        audio::EqualizerPCM band;
        band_setup(band, 1000, 6, 1);
        audio::connect<PCMData>(&source, &band);
        const double times = run(band);
        audio::connect<PCMData>(&source, nullptr);
        return times;
    });
    report("level filter (curve 32, gate 8, limit 64)", [] {
        Source source;
        audio::LevelFilter filter;
        filter.set_curve(32, 8, 64);
        audio::connect<PCMData>(&source, &filter);
        const double times = run(filter);
        audio::connect<PCMData>(&source, nullptr);
        return times;
    });
    for (double rate : {1.5, 0.5}) {
        report(rate > 1 ? "fast play 1.5" : "fast play 0.5", [rate] {
            Source source;
            audio::FastPlay fast;
            fast.set_rate(rate);
            audio::connect<PCMData>(&source, &fast);
            const double times = run(fast);
            audio::connect<PCMData>(&source, nullptr);
            return times;
        });
    }
    for (int factor : {1, 2}) {
        report(factor == 1 ? "stretch, factor 1" : "stretch, factor 2 (half speed, pitch kept)", [factor] {
            Source source;
            audio::StretchFilter stretch;
            stretch.set_factor(factor);
            audio::connect<PCMData>(&source, &stretch);
            const double times = run(stretch);
            audio::connect<PCMData>(&source, nullptr);
            return times;
        });
    }
}

double run_chain(double speed, bool pitch_lock) {
    Source source;
    audio::NullProcessor head;
    audio::EqualizerPCM bands[3];
    band_setup(bands[0], 100, 4, 1);
    band_setup(bands[1], 1000, -3, 1.5);
    band_setup(bands[2], 8000, 6, 1);
    audio::FastPlay fast;
    audio::StretchFilter stretch;
    const audio::SpeedStages stages = audio::speed_stages(speed, pitch_lock);
    fast.set_rate(stages.fast_play_rate);
    stretch.set_factor(stages.stretch_factor);
    audio::LevelFilter level;
    level.set_curve(32, 8, 64);
    audio::connect<PCMData>(&source, &head);
    audio::connect<PCMData>(&head, &bands[0]);
    audio::connect<PCMData>(&bands[0], &bands[1]);
    audio::connect<PCMData>(&bands[1], &bands[2]);
    audio::connect<PCMData>(&bands[2], &fast);
    audio::connect<PCMData>(&fast, &stretch);
    audio::connect<PCMData>(&stretch, &level);
    const double times = run(level);
    audio::connect<PCMData>(&stretch, nullptr);
    audio::connect<PCMData>(&fast, nullptr);
    audio::connect<PCMData>(&bands[2], nullptr);
    audio::connect<PCMData>(&bands[1], nullptr);
    audio::connect<PCMData>(&bands[0], nullptr);
    audio::connect<PCMData>(&head, nullptr);
    audio::connect<PCMData>(&source, nullptr);
    return times;
}

void chain(const char* name, double speed, bool pitch_lock) {
    report(name, [=] { return run_chain(speed, pitch_lock); });
}

}  // namespace

// With the argument "chain" only the goal's chain runs (for profiling); a second argument sets the runs.
int main(int argc, char** argv) {
    if (argc > 2) {
        g_runs = std::max(1, std::atoi(argv[2]));
    }
    std::printf("44.1 kHz 16-bit stereo, %d s of sound pulled in %d-frame blocks\n", kSeconds, kPlayerFrames);
    if (argc > 1 && std::string(argv[1]) == "chain") {
        chain("chain: 3 bands, level filter, speed 1.5 with pitch lock", 1.5, true);
        return 0;
    }
    single_stages();
    chain("chain: 3 bands, level filter, speed 1.5 with pitch lock", 1.5, true);
    chain("chain: 3 bands, level filter, speed 1.5 without pitch lock", 1.5, false);
    chain("chain: 3 bands, level filter, speed 0.5 with pitch lock", 0.5, true);
    std::printf("goal: the first chain at 900x or more (best of %d runs each)\n", g_runs);
    return 0;
}
