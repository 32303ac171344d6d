// Encode speed of the MP3 encoder engine in multiples of real time, one core. Run on a Release build, pinned:
//   taskset -c 2 bench_mp3_encode [seconds of audio, default 20] [case number, default all] [runs, default 7]
// Each case is encoded `runs` times from one prepared signal; the best run counts (others' builds and
// tests on the machine only ever slow a run down). Goal: the first case at 700x or more.
// Also counts heap allocations after the first frames: the engine must make none per frame.
// Then what resampling costs: 44.1 kHz stereo at 64 and at 32 kbit/s (resampled to 22.05 and 11.025 kHz)
// beside the same at 128 kbit/s (not resampled), the three in turns in one run, as CPU time against the
// 128 kbit/s run of the same turn (goal: at most 1.5x).
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <iterator>
#include <new>
#include <vector>

#include "audio/mp3enc/mp3enc.h"

namespace {
std::atomic<long> g_allocations{0};
}

void* operator new(std::size_t size) {
    ++g_allocations;
    if (void* p = std::malloc(size ? size : 1)) {
        return p;
    }
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
    return operator new(size);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}

namespace {

double thread_seconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

struct Result {
    double real_time_factor = 0;  // by the thread's CPU time: steady on a busy machine
    double wall_factor = 0;       // by the wall clock
    long allocations_after_start = 0;
    size_t bytes = 0;
};

// A music-like test signal: a few partials with slow vibrato and some noise, different per channel.
std::vector<int16_t> make_signal(int rate, int channels, double seconds) {
    const auto n = static_cast<size_t>(rate * seconds);
    std::vector<int16_t> pcm(n * static_cast<size_t>(channels));
    unsigned noise = 12345;
    for (size_t i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / rate;
        for (int ch = 0; ch < channels; ++ch) {
            double v = 0;
            for (int k = 1; k <= 6; ++k) {
                v += std::sin(2 * M_PI * (220.0 * k + ch * 3) * t + 0.5 * std::sin(2 * M_PI * 5 * t)) / k;
            }
            noise = noise * 1103515245u + 12345u;
            v = v * 6000 + static_cast<double>((noise >> 16) % 2000) - 1000;
            pcm[i * channels + ch] = static_cast<int16_t>(v);
        }
    }
    return pcm;
}

Result run(const std::vector<int16_t>& pcm, int rate, int channels, int kbps, double seconds) {
    const size_t samples = pcm.size() / static_cast<size_t>(channels);
    std::vector<int16_t> left(1152);
    std::vector<int16_t> right(1152);
    Mp3EncoderConfig* engine = mp3enc_create(rate, channels, kbps);
    if (engine == nullptr) {
        std::printf("no engine for %d Hz %d ch %d kbit/s\n", rate, channels, kbps);
        std::exit(1);
    }
    std::vector<uint8_t> out(static_cast<size_t>(mp3enc_output_bound(engine, 1152)) + 4096);
    Result result;
    long allocations_at_start = 0;
    const auto start = std::chrono::steady_clock::now();
    const double cpu_start = thread_seconds();
    for (size_t done = 0; done < samples; done += 1152) {
        const int n = static_cast<int>(std::min<size_t>(1152, samples - done));
        for (int i = 0; i < n; ++i) {
            left[static_cast<size_t>(i)] = pcm[(done + static_cast<size_t>(i)) * channels];
            right[static_cast<size_t>(i)] = pcm[(done + static_cast<size_t>(i)) * channels + channels - 1];
        }
        const int written = mp3enc_encode(engine, left.data(), right.data(), n, out.data(), 0);
        result.bytes += static_cast<size_t>(written);
        if (done == 4 * 1152) {
            allocations_at_start = g_allocations.load();  // first frames may set up tables
        }
    }
    result.bytes += static_cast<size_t>(mp3enc_flush(engine, out.data(), 0));
    const auto stop = std::chrono::steady_clock::now();
    const double cpu_elapsed = thread_seconds() - cpu_start;
    result.allocations_after_start = g_allocations.load() - allocations_at_start;
    mp3enc_release(engine);
    const double elapsed = std::chrono::duration<double>(stop - start).count();
    result.wall_factor = seconds / elapsed;
    result.real_time_factor = seconds / cpu_elapsed;
    return result;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void resampling_against_none(double seconds, int runs) {
    const std::vector<int16_t> pcm = make_signal(44100, 2, seconds);
    const int rates[] = {128, 64, 32};
    std::vector<double> cpu[3];
    for (int k = 0; k < runs; ++k) {
        for (int i = 0; i < 3; ++i) {
            cpu[i].push_back(seconds / run(pcm, 44100, 2, rates[i], seconds).real_time_factor);
        }
    }
    std::printf("resampling, %.0f s of 44.1 kHz stereo, %d turns of 128, 64 and 32 kbit/s (CPU seconds):\n",
                seconds, runs);
    std::printf("  128 kbit/s (no resampling): median %.3f, best %.3f\n", median(cpu[0]),
                *std::min_element(cpu[0].begin(), cpu[0].end()));
    for (int i = 1; i < 3; ++i) {
        std::vector<double> ratios;
        for (int k = 0; k < runs; ++k) {
            ratios.push_back(cpu[i][static_cast<size_t>(k)] / cpu[0][static_cast<size_t>(k)]);
        }
        std::printf(
            "  %3d kbit/s: median %.3f, best %.3f; against 128 kbit/s in the same turn: median %.2fx, "
            "from %.2fx to %.2fx (goal: at most 1.5x)\n",
            rates[i], median(cpu[i]), *std::min_element(cpu[i].begin(), cpu[i].end()), median(ratios),
            *std::min_element(ratios.begin(), ratios.end()), *std::max_element(ratios.begin(), ratios.end()));
    }
}

}  // namespace

int main(int argc, char** argv) {
    const double seconds = argc > 1 ? std::atof(argv[1]) : 20.0;
    const int runs = argc > 3 ? std::max(1, std::atoi(argv[3])) : 7;
    struct Case {
        const char* name;
        int rate, channels, kbps;
    };
    const Case cases[] = {
        {"44.1 kHz stereo 128 kbit/s", 44100, 2, 128},
        {"default recording preset: 22.05 kHz mono 32 kbit/s", 22050, 1, 32},
        {"conversion: 44.1 kHz stereo 64 kbit/s (resampled to 22.05 kHz)", 44100, 2, 64},
        {"44.1 kHz stereo 320 kbit/s", 44100, 2, 320},
    };
    const int only = argc > 2 ? std::atoi(argv[2]) : -1;
    for (int i = 0; i < static_cast<int>(std::size(cases)); ++i) {
        if (only >= 0 && i != only) {
            continue;
        }
        const Case& c = cases[i];
        const std::vector<int16_t> pcm = make_signal(c.rate, c.channels, seconds);
        Result best;
        std::vector<double> factors;
        for (int k = 0; k < runs; ++k) {
            const Result r = run(pcm, c.rate, c.channels, c.kbps, seconds);
            factors.push_back(r.real_time_factor);
            if (r.real_time_factor > best.real_time_factor) {
                best = r;
            }
        }
        std::sort(factors.begin(), factors.end());
        std::printf(
            "%-64s %7.1f x real time (best of %d by CPU time; median %.1f; %.1f x by the wall clock), %zu "
            "bytes, "
            "%ld allocations after the first frames\n",
            c.name, best.real_time_factor, runs, factors[factors.size() / 2], best.wall_factor, best.bytes,
            best.allocations_after_start);
    }
    if (only < 0) {
        resampling_against_none(seconds, runs);
    }
    return 0;
}
