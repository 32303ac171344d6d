// Coding quality of the MP3 encoder engine: the signal-to-noise ratio in the coded band (below the
// engine's low-pass) and the level change, per bit rate, for five signals at 44.1 kHz stereo, decoded by
// libmpg123. Run on a Release build:
//   bench_mp3_quality [seconds, default 6]
// When the engine resamples, the reference is the input band-limited and resampled by a long filter in
// double precision. The SNR is measured on Hann-windowed stretches of 8192 samples of the left channel,
// aligned to the decoded output by cross-correlation.
#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "audio/mp3enc/mp3enc.h"
#include "audio/mp3enc/mp3enc_state.h"

#if TLX_HAVE_MPG123
#include <mpg123.h>
#endif

namespace {

using Signal = std::function<double(double t, int channel)>;  // full scale is 1.0

// Partials with fixed random frequencies and phases: noise-like yet defined at every instant.
struct Partials {
    std::vector<double> hz, phase, gain;
    Partials(int count, double low, double high, unsigned start, double tilt) {
        std::mt19937 random(start);
        std::uniform_real_distribution<double> unit(0.0, 1.0);
        double sum = 0;
        for (int i = 0; i < count; ++i) {
            hz.push_back(low * std::pow(high / low, unit(random)));
            phase.push_back(2 * M_PI * unit(random));
            gain.push_back(std::pow(hz.back() / low, -tilt));
            sum += gain.back() * gain.back() / 2;
        }
        for (double& g : gain) {
            g /= std::sqrt(sum);  // RMS 1
        }
    }
    double at(double t) const {
        double v = 0;
        for (size_t i = 0; i < hz.size(); ++i) {
            v += gain[i] * std::sin(2 * M_PI * hz[i] * t + phase[i]);
        }
        return v;
    }
};

// Uniform white noise in [-1, 1), the same for the same instant at 44.1 kHz (the only rate it is asked at:
// references at other rates are resampled from the input).
double white_noise(double t, int channel) {
    auto i = static_cast<uint64_t>(std::llround(t * 44100)) * 2 + static_cast<uint64_t>(channel);
    i = (i ^ (i >> 30)) * 0xBF58476D1CE4E5B9ull;
    i = (i ^ (i >> 27)) * 0x94D049BB133111EBull;
    i ^= i >> 31;
    return static_cast<double>(i >> 11) / static_cast<double>(uint64_t{1} << 52) - 1.0;
}

struct NamedSignal {
    const char* name;
    Signal value;
};

std::vector<NamedSignal> signals(double seconds) {
    static const Partials noise_left(400, 30, 20000, 1, 0.0);   // about white: equal gain per partial over a
    static const Partials noise_right(400, 30, 20000, 2, 0.0);  // log spread, so weighted toward low bins
    static const Partials haze(60, 200, 12000, 3, 0.5);
    return {
        {"tone 1 kHz", [](double t, int) { return 0.5 * std::sin(2 * M_PI * 1000 * t); }},
        {"chirp 50 Hz - 12 kHz",
         [seconds](double t, int) {
             const double rate = (12000.0 - 50.0) / seconds;
             return 0.5 * std::sin(2 * M_PI * (50 * t + rate * t * t / 2));
         }},
        {"noise", [](double t, int c) { return 0.25 * (c == 0 ? noise_left.at(t) : noise_right.at(t)); }},
        {"speech-like",
         [](double t, int) {
             // A voice at 110-150 Hz through three formants, in syllables of a quarter second.
             const double pitch = 130 + 20 * std::sin(2 * M_PI * 0.7 * t);
             const double phase = 2 * M_PI * (130 * t - 20 / (2 * M_PI * 0.7) * std::cos(2 * M_PI * 0.7 * t));
             double v = 0;
             for (int k = 1; k * pitch < 5000; ++k) {
                 const double f = k * pitch;
                 const double formants = std::exp(-std::pow((f - 600) / 200, 2)) +
                                         0.6 * std::exp(-std::pow((f - 1700) / 300, 2)) +
                                         0.3 * std::exp(-std::pow((f - 2600) / 400, 2)) + 0.02;
                 v += formants * std::sin(k * phase);
             }
             const double syllable = std::max(0.0, std::sin(2 * M_PI * 2 * t));
             return 0.12 * v * syllable;
         }},
        {"music-like",
         [](double t, int c) {
             // Two notes of six partials with vibrato, a melody line, and a quiet haze of partials.
             double v = 0;
             for (int k = 1; k <= 6; ++k) {
                 v += std::sin(2 * M_PI * (220.0 * k + c * 3) * t + 0.5 * std::sin(2 * M_PI * 5 * t)) / k;
                 v += 0.7 * std::sin(2 * M_PI * (329.6 * k) * t + 0.3 * std::sin(2 * M_PI * 4 * t)) / k;
             }
             const double melody_hz = 880 * std::pow(2.0, std::floor(std::fmod(t * 4, 8)) / 12);
             v += 0.5 * std::sin(2 * M_PI * melody_hz * t);
             return 0.15 * v + 0.02 * haze.at(t + c);
         }},
        {"music + white noise",
         [](double t, int c) {
             // The encode benchmark's mix: six partials with vibrato under white noise 19 dB down.
             double v = 0;
             for (int k = 1; k <= 6; ++k) {
                 v += std::sin(2 * M_PI * (220.0 * k + c * 3) * t + 0.5 * std::sin(2 * M_PI * 5 * t)) / k;
             }
             return (v * 6000 + white_noise(t, c) * 1000) / 32768;
         }},
    };
}

std::vector<int16_t> render(const Signal& f, int rate, int channels, double seconds) {
    const auto n = static_cast<size_t>(rate * seconds);
    std::vector<int16_t> pcm(n * static_cast<size_t>(channels));
    for (size_t i = 0; i < n; ++i) {
        for (int c = 0; c < channels; ++c) {
            const double v = std::clamp(f(static_cast<double>(i) / rate, c), -1.0, 32767.0 / 32768.0);
            pcm[i * channels + c] = static_cast<int16_t>(std::lround(v * 32768));
        }
    }
    return pcm;
}

struct Coded {
    std::vector<uint8_t> bytes;
    int output_rate = 0;
    int lowpass_hz = 0;
};

// With `fixed_band` the engine codes at 44.1 kHz up to that many subbands (of 689 Hz) at every bit rate:
// the format rules no longer trade bit rate for bandwidth, which shows what they cost.
Coded encode(const std::vector<int16_t>& pcm, int kbps, int fixed_band = 0) {
    Coded coded;
    Mp3EncoderConfig* engine =
        fixed_band > 0 ? mp3enc_create_at_rate(44100, 2, kbps, 44100) : mp3enc_create(44100, 2, kbps);
    if (engine == nullptr) {
        return coded;
    }
    if (fixed_band > 0) {
        engine->state->cutoff_subband = fixed_band;
        engine->lowpass_hz = fixed_band * 44100 / 64;
    }
    coded.output_rate = engine->output_rate;
    coded.lowpass_hz = engine->lowpass_hz;
    std::vector<int16_t> left(1152);
    std::vector<int16_t> right(1152);
    std::vector<uint8_t> out(static_cast<size_t>(mp3enc_output_bound(engine, 1152)) + 8192);
    const size_t frames = pcm.size() / 2;
    for (size_t done = 0; done < frames; done += 1152) {
        const int n = static_cast<int>(std::min<size_t>(1152, frames - done));
        for (int i = 0; i < n; ++i) {
            left[static_cast<size_t>(i)] = pcm[(done + static_cast<size_t>(i)) * 2];
            right[static_cast<size_t>(i)] = pcm[(done + static_cast<size_t>(i)) * 2 + 1];
        }
        const int written = mp3enc_encode(engine, left.data(), right.data(), n, out.data(), 0);
        coded.bytes.insert(coded.bytes.end(), out.begin(), out.begin() + std::max(written, 0));
    }
    const int written = mp3enc_flush(engine, out.data(), 0);
    coded.bytes.insert(coded.bytes.end(), out.begin(), out.begin() + std::max(written, 0));
    mp3enc_release(engine);
    return coded;
}

// The left channel as decoded by libmpg123, or empty (with `errors` set) when it fails.
std::vector<double> decode_left(const std::vector<uint8_t>& stream, int* errors) {
    std::vector<double> left;
    *errors = 0;
#if TLX_HAVE_MPG123
    mpg123_init();
    int error = 0;
    mpg123_handle* handle = mpg123_new(nullptr, &error);
    if (handle == nullptr) {
        *errors = 1;
        return left;
    }
    mpg123_param(handle, MPG123_REMOVE_FLAGS, MPG123_GAPLESS, 0.0);
    mpg123_param(handle, MPG123_ADD_FLAGS, MPG123_QUIET, 0.0);
    mpg123_format_none(handle);
    for (long rate : {8000L, 11025L, 12000L, 16000L, 22050L, 24000L, 32000L, 44100L, 48000L}) {
        mpg123_format(handle, rate, MPG123_STEREO, MPG123_ENC_SIGNED_16);
    }
    mpg123_open_feed(handle);
    mpg123_feed(handle, stream.data(), stream.size());
    for (;;) {
        off_t number = 0;
        unsigned char* audio = nullptr;
        size_t bytes = 0;
        const int rc = mpg123_decode_frame(handle, &number, &audio, &bytes);
        if (rc == MPG123_NEW_FORMAT) {
            continue;
        }
        if (rc == MPG123_NEED_MORE || rc == MPG123_DONE) {
            break;
        }
        if (rc != MPG123_OK) {
            ++*errors;
            break;
        }
        const auto* samples = reinterpret_cast<const int16_t*>(audio);
        for (size_t i = 0; i + 1 < bytes / 2; i += 2) {
            left.push_back(samples[i] / 32768.0);
        }
    }
    mpg123_delete(handle);
#else
    (void)stream;
    *errors = -1;
#endif
    return left;
}

int gcd(int a, int b) {
    return b == 0 ? a : gcd(b, a % b);
}

// The left channel of the input at the coded rate, band-limited below the coded rate's Nyquist frequency
// by a long windowed sinc (1201 taps, Blackman), so that nothing the engine could not code folds into the
// measured band. Equal rates take the input as it is.
std::vector<double> reference_at(const std::vector<int16_t>& stereo, int input_rate, int output_rate) {
    std::vector<double> x;
    for (size_t i = 0; i < stereo.size(); i += 2) {
        x.push_back(stereo[i] / 32768.0);
    }
    if (input_rate == output_rate) {
        return x;
    }
    constexpr int kHalf = 600;
    const int g = gcd(input_rate, output_rate);
    const int step = input_rate / g;  // input samples per output sample, times `phases`
    const int phases = output_rate / g;
    const double cutoff = 0.5 * output_rate / input_rate;  // cycles per input sample
    std::vector<std::vector<double>> taps(static_cast<size_t>(phases));
    for (int p = 0; p < phases; ++p) {
        const double fraction = static_cast<double>(p) / phases;
        for (int n = -kHalf; n <= kHalf; ++n) {
            const double u = n - fraction;  // input sample n relative to the output instant
            const double sinc =
                std::fabs(u) < 1e-12 ? 2 * cutoff : std::sin(2 * M_PI * cutoff * u) / (M_PI * u);
            const double w = (u + kHalf) / (2.0 * kHalf);
            const double window =
                w <= 0 || w >= 1 ? 0.0 : 0.42 - 0.5 * std::cos(2 * M_PI * w) + 0.08 * std::cos(4 * M_PI * w);
            taps[static_cast<size_t>(p)].push_back(sinc * window);
        }
    }
    std::vector<double> y;
    for (long k = 0;; ++k) {
        const long position = k * step;  // in units of 1 / phases input samples
        const long whole = position / phases;
        const int phase = static_cast<int>(position % phases);
        if (whole + kHalf >= static_cast<long>(x.size())) {
            break;
        }
        double v = 0;
        const std::vector<double>& t = taps[static_cast<size_t>(phase)];
        for (int n = -kHalf; n <= kHalf; ++n) {
            const long at = whole + n;
            if (at >= 0) {
                v += x[static_cast<size_t>(at)] * t[static_cast<size_t>(n + kHalf)];
            }
        }
        y.push_back(v);
    }
    return y;
}

void fft(std::vector<std::complex<double>>& a) {
    const size_t n = a.size();
    for (size_t i = 1, j = 0; i < n; ++i) {
        size_t bit = n >> 1;
        for (; j & bit; bit >>= 1) {
            j ^= bit;
        }
        j ^= bit;
        if (i < j) {
            std::swap(a[i], a[j]);
        }
    }
    for (size_t len = 2; len <= n; len <<= 1) {
        const double angle = -2 * M_PI / static_cast<double>(len);
        const std::complex<double> step(std::cos(angle), std::sin(angle));
        for (size_t i = 0; i < n; i += len) {
            std::complex<double> w(1);
            for (size_t k = 0; k < len / 2; ++k, w *= step) {
                const std::complex<double> u = a[i + k];
                const std::complex<double> v = a[i + k + len / 2] * w;
                a[i + k] = u + v;
                a[i + k + len / 2] = u - v;
            }
        }
    }
}

// The delay in [low, high] that best aligns y to x (cross-correlation over a stretch).
int best_delay(const std::vector<double>& x, const std::vector<double>& y, int low, int high) {
    int best = low;
    double best_score = -1e300;
    const size_t from = x.size() / 4;
    const size_t to = std::min(x.size() / 2, y.size() > static_cast<size_t>(high) ? y.size() - high : 0);
    for (int d = low; d <= high; ++d) {
        double score = 0;
        for (size_t i = from; i < to; ++i) {
            score += x[i] * y[i + static_cast<size_t>(d)];
        }
        if (score > best_score) {
            best_score = score;
            best = d;
        }
    }
    return best;
}

struct Measure {
    double snr_db = 0;
    double level_db = 0;
};

Measure measure(const std::vector<double>& x, const std::vector<double>& y, int delay, int rate,
                int band_hz) {
    constexpr size_t kN = 8192;
    double signal = 0;
    double noise = 0;
    double decoded = 0;
    const size_t top = static_cast<size_t>(static_cast<double>(band_hz) / rate * kN);
    for (size_t from = static_cast<size_t>(rate) / 2; from + kN + static_cast<size_t>(delay) < y.size() &&
                                                      from + kN + static_cast<size_t>(rate) / 2 < x.size();
         from += kN) {
        std::vector<std::complex<double>> a(kN);
        std::vector<std::complex<double>> b(kN);
        for (size_t i = 0; i < kN; ++i) {
            const double w = 0.5 - 0.5 * std::cos(2 * M_PI * static_cast<double>(i) / kN);
            a[i] = w * x[from + i];
            b[i] = w * y[from + i + static_cast<size_t>(delay)];
        }
        fft(a);
        fft(b);
        for (size_t k = 1; k < std::min(top, kN / 2); ++k) {
            signal += std::norm(a[k]);
            noise += std::norm(b[k] - a[k]);
            decoded += std::norm(b[k]);
        }
    }
    Measure m;
    m.snr_db = 10 * std::log10(signal / std::max(noise, 1e-30));
    m.level_db = 10 * std::log10(decoded / std::max(signal, 1e-30));
    return m;
}

void table(double seconds, const std::vector<int>& rates, int fixed_band, bool all) {
    std::printf("%-22s", "kbit/s:");
    for (int kbps : rates) {
        std::printf(" %13d", kbps);
    }
    std::printf("\n");
    for (const NamedSignal& s : signals(seconds)) {
        if (!all && std::string(s.name) != "noise" && std::string(s.name) != "music + white noise") {
            continue;
        }
        const std::vector<int16_t> pcm = render(s.value, 44100, 2, seconds);
        std::printf("%-22s", s.name);
        for (int kbps : rates) {
            const Coded coded = encode(pcm, kbps, fixed_band);
            int errors = 0;
            const std::vector<double> y = decode_left(coded.bytes, &errors);
            if (errors != 0 || y.empty()) {
                std::printf(" %13s", errors < 0 ? "no libmpg123" : "decode error");
                continue;
            }
            const std::vector<double> x = reference_at(pcm, 44100, coded.output_rate);
            const int delay = best_delay(x, y, 1000, 1300);
            // The subbands from the cut-off on are left empty, from a little below the low-pass frequency.
            const Measure m =
                measure(x, y, delay, coded.output_rate, static_cast<int>(0.95 * coded.lowpass_hz));
            std::printf(" %6.1f (%+5.2f)", m.snr_db, m.level_db);
        }
        std::printf("\n");
    }
}

}  // namespace

int main(int argc, char** argv) {
    const double seconds = argc > 1 ? std::max(2.0, std::atof(argv[1])) : 6.0;
    std::printf(
        "SNR in the coded band in dB (level change in dB), 44.1 kHz stereo input, decoded by libmpg123\n");
    table(seconds, {32, 48, 64, 96, 128, 160, 192, 256, 320}, 0, true);
    std::printf("\nThe same at 44.1 kHz with the band fixed at 13 subbands (8.96 kHz) for every bit rate:\n");
    table(seconds, {64, 96, 128, 192, 256, 320}, 13, false);
    return 0;
}
