#include "audio/dsp/equalizer_pcm.h"

#include "audio/dsp/dsp_limits.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#if defined(__x86_64__) && defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace audio {

namespace {

constexpr double kQ28 = 268435456.0;
constexpr double kHalfLn2 = 0.34657359027997264;
// Beyond this the filter's Q28 products would no longer fit 64 bits for full-scale input.
constexpr double kMaxGainDb = 24.0;

bool supported(const PCMData& block) {
    const int bytes = block.bits_per_sample / 8;
    return (block.channels == 1 || block.channels == 2) && (bytes == 1 || bytes == 2) &&
           block.sample_rate > 0 && block.sample_rate <= kMaxDspSampleRate;
}

int64_t magnitude(int32_t s) {
    return s < 0 ? -static_cast<int64_t>(s) : s;
}

bool changes_sign(int32_t previous, int32_t sample) {
    return (sample < 0 && previous >= 0) || (sample > 0 && previous <= 0);
}

}  // namespace

void EqualizerPCM::set_frequency(double hz) {
    liba::Lock lock(stage_lock());
    m_frequency = hz;
    m_designed = m_design_tried = false;
}

void EqualizerPCM::set_bandwidth(double octaves) {
    liba::Lock lock(stage_lock());
    m_bandwidth = octaves;
    m_designed = m_design_tried = false;
}

void EqualizerPCM::set_gain(double db) {
    liba::Lock lock(stage_lock());
    m_gain = db;
    m_designed = m_design_tried = false;
}

void EqualizerPCM::reset() {
    liba::Lock lock(stage_lock());
    std::fill(m_work.begin(), m_work.end(), 0);
    m_delayed = 0;
    m_scan[0] = m_scan[1] = 0;
    m_history[0] = m_history[1] = History{};
    m_tail = PCMData();
}

bool EqualizerPCM::design(double centre, double octaves, double gain_db, int rate, Coefficients& out) {
    const double fs = rate;
    // A centre of 0 Hz or a width of 0 octaves would put the poles on the unit circle.
    if (rate <= 0 || !(centre > 0.0) || !(octaves > 0.0) || !std::isfinite(gain_db) ||
        centre >= fs * kBypassRatio) {
        return false;
    }
    const double gain = std::clamp(gain_db, -kMaxGainDb, kMaxGainDb);
    const double s = std::sinh(std::min(octaves, 8.0) * kHalfLn2);
    const double a = std::pow(10.0, gain * 0.025);
    const double w0 = 2.0 * M_PI * centre / fs;
    const double alpha = std::sin(w0) * s;
    const double a0 = 1.0 + alpha / a;
    out.b0 = static_cast<int64_t>((1.0 + alpha * a) / a0 * kQ28);
    out.b1 = out.a1 = static_cast<int64_t>(-2.0 * std::cos(w0) / a0 * kQ28);
    out.b2 = static_cast<int64_t>((1.0 - alpha * a) / a0 * kQ28);
    out.a2 = static_cast<int64_t>((1.0 - alpha / a) / a0 * kQ28);
    return true;
}

int32_t EqualizerPCM::limit_target(int32_t peak) {
    // A peak above full scale aims at full scale; adding to it first could wrap a peak near the top of
    // the 32-bit range into a negative target.
    if (peak > kFullScale) {
        return kFullScale;
    }
    return std::min((peak + kKnee) / 2, kFullScale);
}

bool EqualizerPCM::ensure_design(int rate) {
    if (rate != m_design_rate) {
        m_design_rate = rate;
        m_designed = m_design_tried = false;
    }
    if (!m_design_tried) {
        m_designed = design(m_frequency, m_bandwidth, m_gain, rate, m_c);
        m_history[0] = m_history[1] = History{};
        m_design_tried = true;
    }
    return m_designed;
}

void EqualizerPCM::ensure_work(int channels, int rate, int frames) {
    const size_t needed = static_cast<size_t>(frames) * channels;
    const bool same = channels == m_work_channels && rate == m_work_rate;
    if (same && m_work.size() >= needed) {
        return;
    }
    std::vector<int32_t> work(2 * needed, 0);
    if (same) {
        std::copy(m_work.begin(), m_work.end(), work.begin());
    } else {
        m_delayed = 0;
        m_scan[0] = m_scan[1] = 0;
    }
    m_work.swap(work);
    m_work_channels = channels;
    m_work_rate = rate;
}

void EqualizerPCM::widen(const PCMData& block, int first_frame, int frames) {
    const int count = frames * block.channels;
    int32_t* out = m_work.data() + static_cast<size_t>(first_frame) * block.channels;
    const uint8_t* in = block.buffer.data();
    if (block.bits_per_sample / 8 == 1) {
        for (int i = 0; i < count; ++i) {
            out[i] = (static_cast<int32_t>(in[i]) - 128) * (1 << 20);
        }
    } else {
        int i = 0;
#if defined(__x86_64__) && defined(__SSE2__)
        // Little-endian 16-bit samples, sign-extended (unpacked into the high halves, shifted down) and
        // scaled by 2^12: shifting down by 4 instead of 16 does both.
        for (; i + 8 <= count; i += 8) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 2 * i));
            const __m128i zero = _mm_setzero_si128();
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i),
                             _mm_srai_epi32(_mm_unpacklo_epi16(zero, v), 4));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i + 4),
                             _mm_srai_epi32(_mm_unpackhi_epi16(zero, v), 4));
        }
#endif
        for (; i < count; ++i) {
            const auto s = static_cast<int16_t>(static_cast<uint16_t>(in[2 * i] | (in[2 * i + 1] << 8)));
            out[i] = static_cast<int32_t>(s) * (1 << 12);
        }
    }
}

// The quick form of the filter; where an output leaves the 32-bit range (a boost of full-scale sound) the
// block is filtered again from the same history with the careful form, which saturates.
void EqualizerPCM::filter(const PCMData& block, int first_frame, int frames) {
    const int channels = m_work_channels;
    int32_t* s = m_work.data() + static_cast<size_t>(first_frame) * channels;
    const size_t count = static_cast<size_t>(frames) * channels;
    if (m_sums.size() < count) {
        m_sums.resize(count);
    }
    // 16-bit sound goes into the sums without a widened copy (2^12 scales it to the full scale 2^27);
    // 8-bit sound is widened first.
    const bool wide = block.bits_per_sample == 16;
    const uint8_t* pcm = block.buffer.data();
    if (!wide) {
        widen(block, first_frame, frames);
    }
    History history[2] = {m_history[0], m_history[1]};
    if (wide) {
        biquad_feed_forward_16(m_c, pcm, frames, channels, 12, history, m_sums.data());
    } else {
        biquad_feed_forward(m_c, s, frames, channels, history, m_sums.data());
    }
    const auto input = [&](int frame, int ch) {
        const int i = frame * channels + ch;
        return wide ? biquad_input_16(pcm, i, 12) : s[i];
    };
    // The inputs move on before the outputs overwrite them.
    for (int ch = 0; ch < channels; ++ch) {
        if (frames >= 2) {
            history[ch].x2 = input(frames - 2, ch);
            history[ch].x1 = input(frames - 1, ch);
        } else if (frames == 1) {
            history[ch].x2 = history[ch].x1;
            history[ch].x1 = input(0, ch);
        }
    }
    if (biquad_feedback(m_c, m_sums.data(), frames, channels, history, s)) {
        m_history[0] = history[0];
        m_history[1] = history[1];
    } else {
        widen(block, first_frame, frames);
        biquad_saturating(m_c, s, frames, channels, m_history);
    }
    find_loud(first_frame, frames);
}

// Whether the new frames hold a sample beyond the knee, per channel: all the limiter needs to know of
// them when it finds nothing to do.
void EqualizerPCM::find_loud(int first_frame, int frames) {
    const int channels = m_work_channels;
    const int32_t* s = m_work.data() + static_cast<size_t>(first_frame) * channels;
    const int count = frames * channels;
    bool loud[2] = {false, false};
    int i = 0;
#if defined(__x86_64__) && defined(__SSE2__)
    // Eight samples a step into two flags per lane (lanes left, right, left, right for stereo), so that
    // the flags' chains of dependent steps stay short.
    const __m128i above = _mm_set1_epi32(kKnee);
    const __m128i below = _mm_set1_epi32(-kKnee);
    __m128i flags_a = _mm_setzero_si128();
    __m128i flags_b = _mm_setzero_si128();
    const auto beyond = [&](const int32_t* p) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        return _mm_or_si128(_mm_cmpgt_epi32(v, above), _mm_cmpgt_epi32(below, v));
    };
    for (; i + 8 <= count; i += 8) {
        flags_a = _mm_or_si128(flags_a, beyond(s + i));
        flags_b = _mm_or_si128(flags_b, beyond(s + i + 4));
    }
    const int mask = _mm_movemask_ps(_mm_castsi128_ps(_mm_or_si128(flags_a, flags_b)));
    for (int lane = 0; lane < 4; ++lane) {
        loud[lane % channels] = loud[lane % channels] || (mask >> lane & 1) != 0;
    }
#endif
    for (; i < count; ++i) {
        loud[i % channels] = loud[i % channels] || s[i] > kKnee || s[i] < -kKnee;
    }
    m_known_from = first_frame;
    m_known_loud[0] = loud[0];
    m_known_loud[1] = loud[1];
}

void EqualizerPCM::scale_half_wave(int channel, int from, int to, int32_t peak) {
    const int64_t target = limit_target(peak);
    const int channels = m_work_channels;
    for (int i = from; i < to; ++i) {
        int32_t& s = m_work[static_cast<size_t>(i) * channels + channel];
        s = static_cast<int32_t>(std::clamp<int64_t>(s * target / peak, -kFullScale, kFullScale - 1));
    }
}

// Half-waves run from a sample up to the next change of sign; one still open at the end of the
// buffer waits for the next block unless the stream is being flushed.
void EqualizerPCM::limit(int channel, int end, bool flush) {
    const int channels = m_work_channels;
    const int32_t* s = m_work.data() + channel;
    int pos = m_scan[channel];
    if (pos >= end) {
        return;
    }
    // Most stretches hold no sample above the knee: then no half-wave changes, and only where the
    // last (possibly unfinished) one starts matters.
    // The filter pass knows about the frames from m_known_from to the end; only older ones are scanned.
    bool loud = false;
    int scan_end = end;
    if (!flush && m_known_from >= 0 && pos <= m_known_from && m_known_from < end) {
        loud = m_known_loud[channel];
        scan_end = m_known_from;
    }
    for (int i = pos; i < scan_end && !loud; ++i) {
        const int32_t x = s[static_cast<size_t>(i) * channels];
        loud = x > kKnee || x < -kKnee;
    }
    if (!loud) {
        if (flush || s[static_cast<size_t>(end - 1) * channels] == 0) {
            m_scan[channel] = end;
            return;
        }
        int start = end - 1;
        while (start > pos && !changes_sign(s[static_cast<size_t>(start - 1) * channels],
                                            s[static_cast<size_t>(start) * channels])) {
            --start;
        }
        m_scan[channel] = start;
        return;
    }
    while (pos < end) {
        int64_t peak = magnitude(s[static_cast<size_t>(pos) * channels]);
        int d = pos + 1;
        for (; d < end; ++d) {
            const int32_t x = s[static_cast<size_t>(d) * channels];
            if (changes_sign(s[static_cast<size_t>(d - 1) * channels], x)) {
                break;
            }
            peak = std::max(peak, magnitude(x));
        }
        if (d == end && s[static_cast<size_t>(end - 1) * channels] != 0 && !flush) {
            break;
        }
        if (peak > kKnee) {
            scale_half_wave(channel, pos, d, static_cast<int32_t>(std::min<int64_t>(peak, 0x7FFFFFFF)));
        }
        pos = d;
    }
    m_scan[channel] = pos;
}

PCMData EqualizerPCM::narrow(int frames, int bits) const {
    const int count = frames * m_work_channels;
    const bool wide = bits / 8 == 2;
    SharedBuffer bytes(count * (wide ? 2 : 1));
    uint8_t* out = bytes.writable_data();
    const int32_t* s = m_work.data();
    if (wide) {
        int i = 0;
#if defined(__x86_64__) && defined(__SSE2__)
        // A saturating pack of the shifted samples is the clamp to 16 bits; x86 stores little-endian.
        for (; i + 8 <= count; i += 8) {
            const __m128i low = _mm_srai_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i)), 12);
            const __m128i high =
                _mm_srai_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i + 4)), 12);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 2 * i), _mm_packs_epi32(low, high));
        }
#endif
        for (; i < count; ++i) {
            const auto v = static_cast<uint16_t>(std::clamp(s[i] >> 12, -32768, 32767));
            out[2 * i] = static_cast<uint8_t>(v & 0xFF);
            out[2 * i + 1] = static_cast<uint8_t>(v >> 8);
        }
    } else {
        for (int i = 0; i < count; ++i) {
            out[i] = static_cast<uint8_t>(std::clamp((s[i] >> 20) + 128, 0, 255));
        }
    }
    return PCMData(bytes, m_work_channels, bits, m_work_rate);
}

// Moves the `keep` frames behind the first `frames` to the start of the work buffer.
void EqualizerPCM::drop_front(int frames, int keep) {
    const int channels = m_work_channels;
    std::memmove(m_work.data(), m_work.data() + static_cast<size_t>(frames) * channels,
                 static_cast<size_t>(keep) * channels * sizeof(int32_t));
    for (int ch = 0; ch < 2; ++ch) {
        m_scan[ch] = std::max(0, m_scan[ch] - frames);
    }
}

// The end of a stream: close the half-waves still open and hand out the delayed frames; the band then
// starts the next stream with an empty delay and a clear history.
PCMData EqualizerPCM::flush() {
    if (m_delayed == 0) {
        return PCMData();
    }
    for (int ch = 0; ch < m_work_channels; ++ch) {
        limit(ch, m_delayed, true);
    }
    PCMData tail = narrow(m_delayed, m_work_bits);
    std::fill(m_work.begin(), m_work.end(), 0);
    m_delayed = 0;
    m_scan[0] = m_scan[1] = 0;
    m_history[0] = m_history[1] = History{};
    return tail;
}

PCMData EqualizerPCM::take_tail(int maximum) {
    const int frames = std::min(std::max(maximum, 1), m_tail.frame_count());
    const int bytes = frames * m_tail.block_align();
    PCMData piece(SharedBuffer(m_tail.buffer, 0, bytes), m_tail.channels, m_tail.bits_per_sample,
                  m_tail.sample_rate);
    m_tail.buffer = SharedBuffer(m_tail.buffer, bytes, m_tail.buffer.length() - bytes);
    return piece;
}

PCMData EqualizerPCM::get_data(int maximum) {
    liba::Lock lock(stage_lock());
    if (!m_tail.empty()) {
        return take_tail(maximum);
    }
    // While a stream fills the delay nothing comes out yet: pull on, since an empty record would end it.
    for (;;) {
        PCMData block = pull(maximum);
        if (block.empty()) {
            m_tail = flush();
            return m_tail.empty() ? PCMData() : take_tail(maximum);
        }
        PCMData out = process(block);
        if (!out.empty()) {
            return out;
        }
    }
}

void EqualizerPCM::on_data(const PCMData& block) {
    liba::Lock lock(stage_lock());
    if (block.empty()) {
        const PCMData tail = flush();
        if (!tail.empty()) {
            push(tail);
        }
        push(block);
        return;
    }
    // A block that only fills the delay gives nothing to pass on yet.
    if (PCMData out = process(block); !out.empty()) {
        push(out);
    }
}

PCMData EqualizerPCM::process(const PCMData& block) {
    if (block.empty()) {
        return flush();
    }
    if (m_gain == 0.0 || !supported(block) || !ensure_design(block.sample_rate)) {
        // A band that stops filtering lets go of what it delayed rather than replay it later.
        if (m_delayed > 0) {
            std::fill(m_work.begin(), m_work.end(), 0);
            m_delayed = 0;
            m_scan[0] = m_scan[1] = 0;
        }
        return block;
    }
    const int look_ahead = block.sample_rate / 10;
    const int n = block.frame_count();
    ensure_work(block.channels, block.sample_rate, look_ahead + n);
    // A stream's first blocks fill the delay with its own sound (nothing comes out until it holds a
    // look-ahead's worth), so it starts at once when the delay is full, without silence in front.
    const int held = m_delayed;
    filter(block, held, n);
    for (int ch = 0; ch < block.channels; ++ch) {
        limit(ch, held + n, false);
    }
    m_known_from = -1;  // the limiter may have scaled those frames
    m_work_bits = block.bits_per_sample;
    const int ready = std::max(0, held + n - look_ahead);
    PCMData out = ready > 0 ? narrow(ready, block.bits_per_sample) : PCMData();
    m_delayed = held + n - ready;
    drop_front(ready, m_delayed);
    return out;
}

}  // namespace audio
