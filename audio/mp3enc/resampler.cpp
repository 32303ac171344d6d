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
    s->window[0] = new (std::nothrow) int16_t[static_cast<size_t>(taps) + kMp3MaxEncodeSamples]();
    s->window[1] = new (std::nothrow) int16_t[static_cast<size_t>(taps) + kMp3MaxEncodeSamples]();
    if (s->coefficients == nullptr || s->window[0] == nullptr || s->window[1] == nullptr) {
        return false;
    }
    if (r > 1.0f) {
        for (float*& floats : s->window_floats) {
            floats = new (std::nothrow) float[static_cast<size_t>(taps) + kMp3MaxEncodeSamples]();
            if (floats == nullptr) {
                return false;
            }
        }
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
template <typename Sample>
float finish_lanes(float lanes[8], const Sample* x, const float* row, int from, int taps) {
    for (int i = from; i < taps; ++i) {
        lanes[i % 8] += static_cast<float>(x[i]) * row[i];
    }
    return ((lanes[0] + lanes[1]) + (lanes[2] + lanes[3])) + ((lanes[4] + lanes[5]) + (lanes[6] + lanes[7]));
}

template <typename Sample>
float dot_plain(const Sample* x, const float* row, int taps) {
    float lanes[8] = {};
    int i = 0;
    for (; i + 8 <= taps; i += 8) {
        for (int k = 0; k < 8; ++k) {
            lanes[k] += static_cast<float>(x[i + k]) * row[i + k];
        }
    }
    return finish_lanes(lanes, x, row, i, taps);
}

#if defined(__x86_64__)
__attribute__((target("avx2"))) __m256 samples_avx2(const int16_t* x) {
    return _mm256_cvtepi32_ps(_mm256_cvtepi16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(x))));
}

__attribute__((target("avx2"))) __m256 samples_avx2(const float* x) {
    return _mm256_loadu_ps(x);
}

// A multiply, then an add: the plain form's rounding (no fused multiply-add).
template <typename Sample>
__attribute__((target("avx2"))) __m256 add_products_avx2(__m256 sum, const Sample* x, const float* row) {
    return _mm256_add_ps(sum, _mm256_mul_ps(samples_avx2(x), _mm256_loadu_ps(row)));
}

// finish_lanes on the register: the last taps % 8 products go into lanes 0 and up, as tap i goes into lane
// i mod 8, then the lanes are summed in finish_lanes' order. The last eight taps are read as one group and
// turned so that none is read twice and nothing past the row.
template <typename Sample>
__attribute__((target("avx2"))) float finish_avx2(__m256 sum, const Sample* x, const float* row, int taps) {
    const int rest = taps % 8;
    if (rest != 0 && taps < 8) {
        alignas(32) float lanes[8];
        _mm256_store_ps(lanes, sum);
        return finish_lanes(lanes, x, row, taps - rest, taps);
    }
    if (rest != 0) {
        const __m256 last = _mm256_mul_ps(samples_avx2(x + taps - 8), _mm256_loadu_ps(row + taps - 8));
        const __m256i lane = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
        const __m256i from =
            _mm256_and_si256(_mm256_add_epi32(lane, _mm256_set1_epi32(8 - rest)), _mm256_set1_epi32(7));
        const __m256 turned = _mm256_permutevar8x32_ps(last, from);
        const __m256 taken = _mm256_castsi256_ps(_mm256_cmpgt_epi32(_mm256_set1_epi32(rest), lane));
        sum = _mm256_blendv_ps(sum, _mm256_add_ps(sum, turned), taken);
    }
    // ((l0 + l1) + (l2 + l3)) + ((l4 + l5) + (l6 + l7))
    const __m256 pairs = _mm256_hadd_ps(sum, sum);
    const __m256 quads = _mm256_hadd_ps(pairs, pairs);
    return _mm_cvtss_f32(_mm256_castps256_ps128(quads)) + _mm_cvtss_f32(_mm256_extractf128_ps(quads, 1));
}

__attribute__((target("avx2"))) float resample_dot_avx2(const int16_t* x, const float* row, int taps) {
    __m256 sum = _mm256_setzero_ps();
    int i = 0;
    for (; i + 8 <= taps; i += 8) {
        sum = add_products_avx2(sum, x + i, row + i);
    }
    return finish_avx2(sum, x, row, taps);
}

// Four outputs at once, each in its own register with the single form's order of additions: the four
// chains of dependent additions overlap instead of waiting on one another.
__attribute__((target("avx2"))) void resample_dots_avx2(const float* const x[4], const float* const row[4],
                                                        int taps, float values[4]) {
    const float* x0 = x[0];
    const float* x1 = x[1];
    const float* x2 = x[2];
    const float* x3 = x[3];
    const float* r0 = row[0];
    const float* r1 = row[1];
    const float* r2 = row[2];
    const float* r3 = row[3];
    __m256 s0 = _mm256_setzero_ps();
    __m256 s1 = _mm256_setzero_ps();
    __m256 s2 = _mm256_setzero_ps();
    __m256 s3 = _mm256_setzero_ps();
    for (int i = 0; i + 8 <= taps; i += 8) {
        s0 = add_products_avx2(s0, x0 + i, r0 + i);
        s1 = add_products_avx2(s1, x1 + i, r1 + i);
        s2 = add_products_avx2(s2, x2 + i, r2 + i);
        s3 = add_products_avx2(s3, x3 + i, r3 + i);
    }
    values[0] = finish_avx2(s0, x0, r0, taps);
    values[1] = finish_avx2(s1, x1, r1, taps);
    values[2] = finish_avx2(s2, x2, r2, taps);
    values[3] = finish_avx2(s3, x3, r3, taps);
}

// Eight outputs of one phase (an integer ratio has but one): the row is read once for all eight, and
// eight chains of additions keep the adder busy while the loads go on.
__attribute__((target("avx2"))) void resample_dots8_avx2(const float* const x[8], const float* row, int taps,
                                                         float values[8]) {
    __m256 sum[8];
    for (__m256& s : sum) {
        s = _mm256_setzero_ps();
    }
    for (int i = 0; i + 8 <= taps; i += 8) {
        const __m256 taps8 = _mm256_loadu_ps(row + i);
        sum[0] = _mm256_add_ps(sum[0], _mm256_mul_ps(_mm256_loadu_ps(x[0] + i), taps8));
        sum[1] = _mm256_add_ps(sum[1], _mm256_mul_ps(_mm256_loadu_ps(x[1] + i), taps8));
        sum[2] = _mm256_add_ps(sum[2], _mm256_mul_ps(_mm256_loadu_ps(x[2] + i), taps8));
        sum[3] = _mm256_add_ps(sum[3], _mm256_mul_ps(_mm256_loadu_ps(x[3] + i), taps8));
        sum[4] = _mm256_add_ps(sum[4], _mm256_mul_ps(_mm256_loadu_ps(x[4] + i), taps8));
        sum[5] = _mm256_add_ps(sum[5], _mm256_mul_ps(_mm256_loadu_ps(x[5] + i), taps8));
        sum[6] = _mm256_add_ps(sum[6], _mm256_mul_ps(_mm256_loadu_ps(x[6] + i), taps8));
        sum[7] = _mm256_add_ps(sum[7], _mm256_mul_ps(_mm256_loadu_ps(x[7] + i), taps8));
    }
    for (int k = 0; k < 8; ++k) {
        values[k] = finish_avx2(sum[k], x[k], row, taps);
    }
}

bool avx2_available() {
    static const bool avx2 = __builtin_cpu_supports("avx2");
    return avx2;
}
#else
bool avx2_available() {
    return false;
}

// Never called (there is no AVX2 here); they let the forms below read the same on every processor.
float resample_dot_avx2(const int16_t*, const float*, int) {
    return 0;
}
void resample_dots_avx2(const float* const*, const float* const*, int, float*) {}
void resample_dots8_avx2(const float* const*, const float*, int, float*) {}
#endif

}  // namespace

// Down-sampling filters run to a thousand taps: eight running sums (tap i into sum i mod 8) break the
// chain of dependent additions and let the AVX2 form take eight taps per instruction with the same bits.
float mp3enc_resample_dot_plain(const int16_t* x, const float* row, int taps) {
    return dot_plain(x, row, taps);
}

bool mp3enc_resample_dot_fast(const int16_t* x, const float* row, int taps, float* value) {
    if (!avx2_available()) {
        return false;
    }
    *value = resample_dot_avx2(x, row, taps);
    return true;
}

float mp3enc_resample_dot(const int16_t* x, const float* row, int taps) {
    float value = 0;
    if (!mp3enc_resample_dot_fast(x, row, taps, &value)) {
        value = mp3enc_resample_dot_plain(x, row, taps);
    }
    return value;
}

void mp3enc_resample_dots_plain(const float* const x[4], const float* const row[4], int taps,
                                float values[4]) {
    for (int k = 0; k < 4; ++k) {
        values[k] = dot_plain(x[k], row[k], taps);
    }
}

bool mp3enc_resample_dots_fast(const float* const x[4], const float* const row[4], int taps,
                               float values[4]) {
    if (!avx2_available()) {
        return false;
    }
    resample_dots_avx2(x, row, taps, values);
    return true;
}

void mp3enc_resample_dots(const float* const x[4], const float* const row[4], int taps, float values[4]) {
    if (!mp3enc_resample_dots_fast(x, row, taps, values)) {
        mp3enc_resample_dots_plain(x, row, taps, values);
    }
}

void mp3enc_resample_dots8_plain(const float* const x[8], const float* row, int taps, float values[8]) {
    for (int k = 0; k < 8; ++k) {
        values[k] = dot_plain(x[k], row, taps);
    }
}

bool mp3enc_resample_dots8_fast(const float* const x[8], const float* row, int taps, float values[8]) {
    if (!avx2_available()) {
        return false;
    }
    resample_dots8_avx2(x, row, taps, values);
    return true;
}

void mp3enc_resample_dots8(const float* const x[8], const float* row, int taps, float values[8]) {
    if (!mp3enc_resample_dots8_fast(x, row, taps, values)) {
        mp3enc_resample_dots8_plain(x, row, taps, values);
    }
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

// The window of one channel: the last `taps` samples before the call's input (zeros at the start of the
// stream), then the call's input, so that every output's taps are read in place, whether or not they
// reach back before the call. Down-sampling keeps the same window in floats beside it, so that a sample
// is converted once and not once for each of the hundreds of outputs whose taps cover it. Returns the
// input's start in the window; `count` is at most kMp3MaxEncodeSamples.
int16_t* open_window(Mp3EncoderState* s, int channel, int taps, const int16_t* in, int count) {
    int16_t* input = s->window[channel] + taps;
    std::memcpy(input, in, static_cast<size_t>(count) * sizeof(int16_t));
    if (float* floats = s->window_floats[channel]) {
        for (int i = 0; i < count; ++i) {
            floats[taps + i] = static_cast<float>(in[i]);
        }
    }
    return input;
}

// Keeps the `taps` samples before the first unconsumed one as the next call's history.
void close_window(Mp3EncoderState* s, int channel, int taps, int consumed) {
    int16_t* window = s->window[channel];
    std::memmove(window, window + consumed, static_cast<size_t>(taps) * sizeof(int16_t));
    if (float* floats = s->window_floats[channel]) {
        std::memmove(floats, floats + consumed, static_cast<size_t>(taps) * sizeof(float));
    }
}

// The taps of an output whose window would begin before the kept history (never in a stream that went
// by the rules; kept so that such a start reads the oldest sample, as it always has, and nothing outside).
const int16_t* clamped_taps(const int16_t* input, int first, int taps, int16_t* joined) {
    for (int i = 0; i < taps; ++i) {
        joined[i] = input[std::max(i + first, -taps)];
    }
    return joined;
}

// std::floor for values well inside the int range, with the same result and without the general form's
// handling of huge values (the placing loop takes two a sample).
int floor_to_int(double value) {
    const int truncated = static_cast<int>(value);
    return truncated - (value < truncated ? 1 : 0);
}

int16_t clamp_sample(float value) {
    return static_cast<int16_t>(std::clamp(value, -32768.0f, 32767.0f));
}

// Where each of up to `wanted` outputs starts in the window and which phase's row it takes, up to the
// first output whose taps the input does not hold yet. Returns the count of outputs placed; `j` is the
// place of the first one not placed (or of the last one, when all `wanted` were). Down-sampling keeps its
// time in double precision with the exact ratio: in float, the rounding of the ratio and of the time
// carried from call to call moved the output instants by up to 10^-4 input samples and left tones about
// 58 dB above their error at ratios that are no integer.
int place_outputs(const Mp3EncoderConfig* c, int channel, int wanted, int count, int* firsts,
                  const float** rows, int* j) {
    const Mp3EncoderState* s = c->state;
    const int length = s->filter_length;
    const int taps = length + 1;
    const int half = length / 2;
    const double time = s->down_time[channel];
    const int phases = s->phases;
    const float* coefficients = s->coefficients;
    int k = 0;
    if (c->input_rate % c->output_rate == 0 && time == std::floor(time) && std::fabs(time) < 1e9) {
        // An integer ratio keeps every instant on a whole input sample (the time stays a whole number):
        // the steps below then come to whole numbers, and the phase is the middle row throughout.
        const int step = c->input_rate / c->output_rate;
        const int whole_time = static_cast<int>(time);
        const float* middle = coefficients + static_cast<size_t>(phases) * taps;
        for (; k < wanted; ++k) {
            *j = k * step - whole_time;
            if (length + *j - half >= count) {
                break;
            }
            rows[k] = middle;
            firsts[k] = *j - half;
        }
        return k;
    }
    const double r = static_cast<double>(c->input_rate) / c->output_rate;
    const int tables = 2 * phases + 1;
    for (; k < wanted; ++k) {
        const double t = k * r - time;
        *j = floor_to_int(t);
        if (length + *j - half >= count) {
            break;
        }
        const double offset = t - (*j + 0.5 * (length % 2));
        int table = floor_to_int(offset * phases * 2.0 + phases + 0.5);
        table = std::clamp(table, 0, tables - 1);
        rows[k] = coefficients + static_cast<size_t>(table) * taps;
        firsts[k] = *j - half;
    }
    return k;
}

// All outputs are placed first (a loop of independent steps that the processor overlaps), then filtered
// eight of one row at once where they can, else four at once (see mp3enc_resample_dots); each output's
// sum is the same as alone.
int resample_down(Mp3EncoderConfig* c, int16_t* out, int wanted, const int16_t* in, int count, int channel,
                  int* used) {
    Mp3EncoderState* s = c->state;
    const int length = s->filter_length;
    const int taps = length + 1;
    const int half = length / 2;
    const int16_t* input = open_window(s, channel, taps, in, count);
    const float* floats = s->window_floats[channel] + taps;
    int firsts[kMp3MaxEncodeSamples];
    const float* rows[kMp3MaxEncodeSamples];
    int j = 0;
    const int produced =
        place_outputs(c, channel, std::min(wanted, kMp3MaxEncodeSamples), count, firsts, rows, &j);
    int16_t joined[kMaxFilterLength + 1];
    int n = 0;
    while (n < produced) {
        const bool inside = firsts[n] >= -taps;
        if (inside && n + 8 <= produced &&
            std::all_of(rows + n + 1, rows + n + 8, [&](const float* row) { return row == rows[n]; }) &&
            *std::min_element(firsts + n + 1, firsts + n + 8) >= -taps) {
            const float* x[8];
            for (int b = 0; b < 8; ++b) {
                x[b] = floats + firsts[n + b];
            }
            float values[8];
            mp3enc_resample_dots8(x, rows[n], taps, values);
            for (int b = 0; b < 8; ++b) {
                out[n + b] = clamp_sample(values[b]);
            }
            n += 8;
        } else if (inside && n + 4 <= produced &&
                   *std::min_element(firsts + n + 1, firsts + n + 4) >= -taps) {
            const float* const x[4] = {floats + firsts[n], floats + firsts[n + 1], floats + firsts[n + 2],
                                       floats + firsts[n + 3]};
            float values[4];
            mp3enc_resample_dots(x, rows + n, taps, values);
            for (int b = 0; b < 4; ++b) {
                out[n + b] = clamp_sample(values[b]);
            }
            n += 4;
        } else {
            const int16_t* x = inside ? input + firsts[n] : clamped_taps(input, firsts[n], taps, joined);
            out[n] = clamp_sample(mp3enc_resample_dot(x, rows[n], taps));
            ++n;
        }
    }
    const double r = static_cast<double>(c->input_rate) / c->output_rate;
    const double time = s->down_time[channel];
    const int consumed = std::max(std::min(count, length + j - half), 0);
    s->down_time[channel] = time + consumed - produced * r;
    close_window(s, channel, taps, consumed);
    *used = consumed;
    return produced;
}

}  // namespace

int mp3enc_resample(Mp3EncoderConfig* c, int16_t* out, int wanted, const int16_t* in, int count, int channel,
                    int* used) {
    Mp3EncoderState* s = c->state;
    count = std::min(count, kMp3MaxEncodeSamples);
    if (s->resample_ratio > 1.0f) {
        return resample_down(c, out, wanted, in, count, channel, used);
    }
    const int length = s->filter_length;
    const int taps = length + 1;
    const int half = length / 2;
    const float r = s->resample_ratio;
    const float time = s->input_time[channel];
    const int tables = 2 * s->phases + 1;
    const int16_t* input = open_window(s, channel, taps, in, count);
    int16_t joined[kMaxFilterLength + 1];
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
        const int first = j - half;
        const int16_t* x = first < -taps ? clamped_taps(input, first, taps, joined) : input + first;
        float value = 0;
        for (int i = 0; i <= length; ++i) {
            value += static_cast<float>(x[i]) * row[i];
        }
        out[k] = clamp_sample(value);
    }
    int consumed = std::min(count, length + j - half);
    consumed = std::max(consumed, 0);
    s->input_time[channel] = time + static_cast<float>(consumed) - static_cast<float>(k) * r;
    close_window(s, channel, taps, consumed);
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
    for (int ch = 0; ch < 2; ++ch) {
        delete[] s->window[ch];
        delete[] s->window_floats[ch];
        s->window[ch] = nullptr;
        s->window_floats[ch] = nullptr;
    }
    s->coefficients = nullptr;
}
