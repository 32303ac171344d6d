// Input resampler: moves input samples into the frame buffer, by copying when the input rate is the output
// rate, else through a windowed-sinc (Blackman) interpolator with 2P + 1 tables of fractional phases. When
// it down-samples, the filter grows with the ratio so that its stop band starts at the output's Nyquist.
// The only floating-point code of the per-frame path.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "audio/mp3enc/mp3enc_state.h"

namespace {

constexpr int kMaxPhases = 320;
constexpr double kPi = 3.14159265358979323846;
// Down-sampling: the filter's stop band begins at the output's Nyquist frequency, so that nothing above it
// folds back, and its transition band takes this share of the output rate below that. The Blackman window
// needs about 5.5 input samples of length per unit of transition width (as a share of the input rate) for
// its stop band of -74 dB; the length is capped for extreme ratios, widening the transition instead.
constexpr double kTransitionShare = 0.05;
constexpr double kBlackmanWidth = 5.5;
constexpr int kMaxFilterLength = 1024;

// Filter length (even for an exact integer ratio, whose phase offset stays 0; odd otherwise) and cut-off
// as a share of the input's Nyquist frequency.
void design_filter(float ratio, int integer_ratio, int* length, float* fcn) {
    if (ratio <= 1.0f) {
        *length = integer_ratio + 31;  // up-sampling: the input's own band passes whole
        *fcn = 1.0f;
        return;
    }
    const double wanted = kBlackmanWidth * ratio / kTransitionShare;
    int even = 2 * static_cast<int>(std::ceil(wanted / 2));
    even = std::clamp(even, 32, kMaxFilterLength);
    *length = even - 1 + integer_ratio;
    const double transition = kBlackmanWidth / *length;  // share of the input rate
    *fcn = static_cast<float>(1.0 / ratio - transition);
}

bool set_up(Mp3EncoderConfig* c) {
    Mp3EncoderState* s = c->state;
    const int gcd = mp3enc_gcd(c->output_rate, c->input_rate);
    s->phases = std::min(c->output_rate / gcd, kMaxPhases);
    const float r = s->resample_ratio;
    // Only an exact integer ratio keeps the phase offset at 0; a ratio merely close to an integer would make
    // the even-length filter's offsets run over a whole sample and past the last table.
    const int integer_ratio = (c->input_rate % c->output_rate == 0) ? 1 : 0;
    float fcn = 1.0f;
    design_filter(r, integer_ratio, &s->filter_length, &fcn);
    const int taps = s->filter_length + 1;
    const int tables = 2 * s->phases + 1;
    s->coefficients = new (std::nothrow) float[static_cast<size_t>(tables) * taps];
    s->history[0] = new (std::nothrow) int16_t[taps]();
    s->history[1] = new (std::nothrow) int16_t[taps]();
    if (s->coefficients == nullptr || s->history[0] == nullptr || s->history[1] == nullptr) {
        return false;
    }
    for (int j = 0; j < tables; ++j) {
        float* row = s->coefficients + static_cast<size_t>(j) * taps;
        const float offset = static_cast<float>(j - s->phases) / static_cast<float>(2 * s->phases);
        float sum = 0;
        for (int i = 0; i < taps; ++i) {
            row[i] = mp3enc_blackman(static_cast<float>(i) - offset, fcn, s->filter_length);
            sum += row[i];
        }
        const float scale = 1.0f / sum;
        for (int i = 0; i < taps; ++i) {
            row[i] *= scale;
        }
    }
    s->input_time[0] = s->input_time[1] = 0;
    s->down_time[0] = s->down_time[1] = 0;
    s->resampler_ready = 1;
    return true;
}

// The sum of eight lanes in a fixed order, after the taps past the last whole group of eight.
float finish_lanes(float lanes[8], const int16_t* x, const float* row, int from, int taps) {
    for (int i = from; i < taps; ++i) {
        lanes[i % 8] += static_cast<float>(x[i]) * row[i];
    }
    return ((lanes[0] + lanes[1]) + (lanes[2] + lanes[3])) + ((lanes[4] + lanes[5]) + (lanes[6] + lanes[7]));
}

#if defined(__x86_64__)
__attribute__((target("avx2"))) float resample_dot_avx2(const int16_t* x, const float* row, int taps) {
    __m256 sum = _mm256_setzero_ps();
    int i = 0;
    for (; i + 8 <= taps; i += 8) {
        const __m256 samples = _mm256_cvtepi32_ps(
            _mm256_cvtepi16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(x + i))));
        // A multiply, then an add: the plain form's rounding (no fused multiply-add).
        sum = _mm256_add_ps(sum, _mm256_mul_ps(samples, _mm256_loadu_ps(row + i)));
    }
    alignas(32) float lanes[8];
    _mm256_store_ps(lanes, sum);
    return finish_lanes(lanes, x, row, i, taps);
}
#endif

}  // namespace

// Down-sampling filters run to a thousand taps: eight running sums (tap i into sum i mod 8) break the
// chain of dependent additions and let the AVX2 form take eight taps per instruction with the same bits.
float mp3enc_resample_dot_plain(const int16_t* x, const float* row, int taps) {
    float lanes[8] = {};
    int i = 0;
    for (; i + 8 <= taps; i += 8) {
        for (int k = 0; k < 8; ++k) {
            lanes[k] += static_cast<float>(x[i + k]) * row[i + k];
        }
    }
    return finish_lanes(lanes, x, row, i, taps);
}

bool mp3enc_resample_dot_fast(const int16_t* x, const float* row, int taps, float* value) {
#if defined(__x86_64__)
    static const bool avx2 = __builtin_cpu_supports("avx2");
    if (avx2) {
        *value = resample_dot_avx2(x, row, taps);
        return true;
    }
#else
    (void)x;
    (void)row;
    (void)taps;
    (void)value;
#endif
    return false;
}

float mp3enc_resample_dot(const int16_t* x, const float* row, int taps) {
    float value = 0;
    if (!mp3enc_resample_dot_fast(x, row, taps, &value)) {
        value = mp3enc_resample_dot_plain(x, row, taps);
    }
    return value;
}

int mp3enc_gcd(int a, int b) {
    return b == 0 ? a : mp3enc_gcd(b, a % b);
}

float mp3enc_blackman(float x, float fcn, int length) {
    const float wcn = static_cast<float>(fcn * kPi);
    x = static_cast<float>(static_cast<double>(x) / length);
    x = std::clamp(x, 0.0f, 1.0f);
    const float x2 = x - 0.5f;
    const float w = static_cast<float>(0.42 - 0.5 * std::cos(2 * kPi * x) + 0.08 * std::cos(4 * kPi * x));
    if (std::fabs(x2) < 1e-9) {
        return static_cast<float>(wcn / kPi);
    }
    return static_cast<float>(w * std::sin(length * x2 * static_cast<double>(wcn)) / (kPi * length * x2));
}

namespace {

// Keeps the history of the last `taps` input samples after a call that consumed `consumed` of `in`.
void keep_history(int16_t* hist, int taps, const int16_t* in, int consumed) {
    if (consumed >= taps) {
        std::memcpy(hist, in + consumed - taps, static_cast<size_t>(taps) * sizeof(int16_t));
    } else if (consumed > 0) {
        std::memmove(hist, hist + consumed, static_cast<size_t>(taps - consumed) * sizeof(int16_t));
        std::memcpy(hist + taps - consumed, in, static_cast<size_t>(consumed) * sizeof(int16_t));
    }
}

// Down-sampling keeps its time in double precision with the exact ratio: in float, the rounding of the
// ratio and of the time carried from call to call moved the output instants by up to 10^-4 input samples
// and left tones about 58 dB above their error at ratios that are no integer.
int resample_down(Mp3EncoderConfig* c, int16_t* out, int wanted, const int16_t* in, int count, int channel,
                  int* used) {
    Mp3EncoderState* s = c->state;
    const int length = s->filter_length;
    const int taps = length + 1;
    const int half = length / 2;
    const double r = static_cast<double>(c->input_rate) / c->output_rate;
    const double time = s->down_time[channel];
    const int16_t* history = s->history[channel];
    const int tables = 2 * s->phases + 1;
    int16_t joined[kMaxFilterLength + 1];
    int k = 0;
    int j = 0;
    for (; k < wanted; ++k) {
        const double t = k * r - time;
        j = static_cast<int>(std::floor(t));
        if (length + j - half >= count) {
            break;
        }
        const double offset = t - (j + 0.5 * (length % 2));
        int table = static_cast<int>(std::floor(offset * s->phases * 2.0 + s->phases + 0.5));
        table = std::clamp(table, 0, tables - 1);
        const float* row = s->coefficients + static_cast<size_t>(table) * taps;
        const int first = j - half;
        const int16_t* x = in + first;
        if (first < 0) {
            // The same sums over history and input side by side, whatever the call sizes.
            for (int i = 0; i <= length; ++i) {
                const int n = i + first;
                joined[i] = (n < 0) ? history[std::max(taps + n, 0)] : in[n];
            }
            x = joined;
        }
        const float value = std::clamp(mp3enc_resample_dot(x, row, taps), -32768.0f, 32767.0f);
        out[k] = static_cast<int16_t>(value);
    }
    const int consumed = std::max(std::min(count, length + j - half), 0);
    s->down_time[channel] = time + consumed - k * r;
    keep_history(s->history[channel], taps, in, consumed);
    *used = consumed;
    return k;
}

}  // namespace

int mp3enc_resample(Mp3EncoderConfig* c, int16_t* out, int wanted, const int16_t* in, int count, int channel,
                    int* used) {
    Mp3EncoderState* s = c->state;
    if (s->resample_ratio > 1.0f) {
        return resample_down(c, out, wanted, in, count, channel, used);
    }
    const int length = s->filter_length;
    const int taps = length + 1;
    const int half = length / 2;
    const float r = s->resample_ratio;
    const float time = s->input_time[channel];
    const int16_t* history = s->history[channel];
    const int tables = 2 * s->phases + 1;
    int k = 0;
    int j = 0;
    for (; k < wanted; ++k) {
        const float t = static_cast<float>(k) * r - time;
        j = static_cast<int>(std::floor(t));
        if (length + j - half >= count) {
            break;
        }
        const float offset = t - (static_cast<float>(j) + 0.5f * static_cast<float>(length % 2));
        int table = static_cast<int>(
            std::floor(offset * static_cast<float>(s->phases) * 2.0f + static_cast<float>(s->phases) + 0.5f));
        table = std::clamp(table, 0, tables - 1);
        const float* row = s->coefficients + static_cast<size_t>(table) * taps;
        float value = 0;
        const int first = j - half;
        if (first >= 0) {
            const int16_t* x = in + first;
            for (int i = 0; i <= length; ++i) {
                value += static_cast<float>(x[i]) * row[i];
            }
        } else {
            for (int i = 0; i <= length; ++i) {
                const int n = i + first;
                const int16_t y = (n < 0) ? history[std::max(taps + n, 0)] : in[n];
                value += static_cast<float>(y) * row[i];
            }
        }
        value = std::clamp(value, -32768.0f, 32767.0f);
        out[k] = static_cast<int16_t>(value);
    }
    int consumed = std::min(count, length + j - half);
    consumed = std::max(consumed, 0);
    s->input_time[channel] = time + static_cast<float>(consumed) - static_cast<float>(k) * r;
    keep_history(s->history[channel], taps, in, consumed);
    *used = consumed;
    return k;
}

void mp3enc_fill_buffer(Mp3EncoderConfig* c, int16_t* const dest[2], const int16_t* const src[2], int count,
                        int* used, int* produced) {
    Mp3EncoderState* s = c->state;
    const float r = s->resample_ratio;
    *used = 0;
    *produced = 0;
    if (r >= 0.9999f && r <= 1.0001f) {
        const int n = std::min(c->frame_samples, count);
        for (int ch = 0; ch < s->output_channels; ++ch) {
            std::memcpy(dest[ch], src[ch], static_cast<size_t>(n) * sizeof(int16_t));
        }
        *used = *produced = n;
        return;
    }
    if (!s->resampler_ready && !set_up(c)) {
        *used = count;  // out of memory: drop the input rather than spin
        return;
    }
    for (int ch = 0; ch < s->output_channels; ++ch) {
        *produced = mp3enc_resample(c, dest[ch], c->frame_samples, src[ch], count, ch, used);
    }
}

void mp3enc_free_resampler(Mp3EncoderState* s) {
    delete[] s->coefficients;
    delete[] s->history[0];
    delete[] s->history[1];
    s->coefficients = nullptr;
    s->history[0] = s->history[1] = nullptr;
}
