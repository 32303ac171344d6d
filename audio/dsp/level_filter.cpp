/*
 * Shapes the loudness of mono or stereo PCM by finding control points, half-wave peaks with
 * nothing louder within a tenth of a second, and ramping the gain from one to the next. on_data
 * and get_data join new blocks to the sound held in m_pending; run unpacks it into planar ints,
 * kernel repairs clipping and sets the gains through control_points, and the finished frames leave
 * while the rest waits for more look-ahead. m_state keeps each channel's last control point and
 * its scan position, counted from the first frame of m_pending. The private helpers take no lock
 * and rely on the caller holding the stage lock.
 */
#include "audio/dsp/level_filter.h"

#include "audio/dsp/dsp_limits.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#if defined(__x86_64__) && defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "audio/dsp/channel_index.h"
#include "audio/dsp/clip_repair.h"
#include "audio/dsp/gain_kernels.h"
#include "audio/dsp/sample_search.h"

namespace audio {

namespace {

bool supported(const PCMData& block) {
    return (block.channels == 1 || block.channels == 2) &&
           (block.bits_per_sample == 8 || block.bits_per_sample == 16) && block.sample_rate > 0 &&
           block.sample_rate <= kMaxDspSampleRate;
}

// A zero on either side counts as a crossing, so in digital silence each frame is a half-wave of
// its own. The product is taken in 64 bits because two ints could overflow.
bool crossing(int previous, int sample) {
    return static_cast<long long>(previous) * sample <= 0;
}

}  // namespace

// One channel's view of the data being worked on.
struct LevelFilter::Work {
    std::vector<int>& samples;  // planar: all of channel 0, then all of channel 1
    int frames = 0;
    int channels = 0;
    int window = 0;  // W: look-ahead and control window, frames
    int limit = 0;   // e: half-waves starting from here on wait for more data
    bool flush = false;
    ChannelIndex& index;  // of the channel being worked on

    int& at(int channel, int frame) { return samples[static_cast<size_t>(channel) * frames + frame]; }
    int* channel_data(int channel) { return samples.data() + static_cast<size_t>(channel) * frames; }

    // Both channels share one index, so it describes only the channel summarised last. Build it
    // again before turning to another channel or after changing samples that are still to be
    // searched.
    void summarise(int channel) { index.build(channel_data(channel), frames); }

    // Whether a sample from the frame on sits at 16-bit full scale (a clipped run may start there).
    bool reaches_full_scale(int from) const {
        // The first block may begin before the frame asked for, so a full-scale sample just ahead
        // of it also gives true. That costs a needless repair scan and nothing more.
        for (int b = std::max(from, 0) / ChannelIndex::kBlock; b < index.blocks(); ++b) {
            if (index.block_loudest(b) >= 32767) {
                return true;
            }
        }
        return false;
    }

    // Distance from frame o to the nearest frame in [low, frames) louder than v; the window when none
    // lies closer.
    int nearest_louder(int o, int v, int low) const {
        int k = window;
        const int back_stop = std::max(low, o - window + 1);
        const int before = index.last_louder(back_stop, o - 1, v);
        if (before >= back_stop) {
            k = o - before;
        }
        // Only distances shorter than the one found behind are searched ahead. With a window of
        // 4410 and a louder frame 300 behind, the search covers the next 299 frames, and the
        // result is at most 300.
        const int ahead_stop = std::min(frames - 1, o + k - 1);
        const int after = index.first_louder(o + 1, ahead_stop, v);
        if (after <= ahead_stop) {
            k = after - o;
        }
        return k;
    }

    // The frame after the half-wave that starts at j (the first whose sample changes sign against,
    // or touches 0 with, the one before), or the end of the data.
    int half_wave_end(int channel, int j) {
        int m = j + 1;
        while (m < frames && !crossing(at(channel, m - 1), at(channel, m))) {
            ++m;
        }
        return m;
    }
};

void LevelFilter::set_curve(int curve, int gate, int limit) {
    liba::Lock lock(stage_lock());
    m_curve.set(curve, gate, limit);
}

void LevelFilter::clear_state() {
    liba::Lock lock(stage_lock());
    m_state[0] = m_state[1] = ChannelState{};
}

void LevelFilter::control_points(Work& w, int channel, Fallback& fallback) {
    ChannelState& st = m_state[channel];
    // Frames before scan already carry their gain and must not be scaled twice. Half-waves an
    // earlier pass looked at without settling lie after it, and are searched again here.
    int j = st.scan;
    int h = j;  // start of the stretch whose gain is not fixed yet
    while (j < w.limit) {
        // The half-wave's end, then its loudest frame before the limit (the first of equals).
        const HalfWave wave = w.index.half_wave(j, w.limit);
        int m = wave.end;
        const int o = wave.loudest_at;
        // The half-wave may go on in the next block with a louder peak, so it is left for a later
        // pass. On a flush nothing more comes and the end of the data closes it.
        if (m == w.frames && !w.flush) {
            break;
        }
        const int t = w.at(channel, o);
        const int v = std::abs(t);
        if (t == 0) {
            j = m;
            continue;
        }
        const int k = w.nearest_louder(o, v, h);
        // The comparison lets the later of two equally isolated peaks win. The kernel turns to
        // this candidate only when a long stretch has given no finished control point.
        if (k >= fallback.k) {
            fallback = Fallback{k, t, m};
        }
        // Something louder is close by, so this peak does not set the gain. j moves on while h
        // stays, and the half-wave joins the stretch that the next control point will settle.
        if (k < w.window) {
            j = m;
            continue;
        }
        auto gain_of = [this](int sample) -> int64_t {
            // A last_control of 0 also comes here and avoids a division by zero; the ramp that
            // follows it then starts from gain 0.
            if (sample == 0) {
                return 0;
            }
            int64_t mapped = m_curve.map(std::abs(sample));
            // 2^29 is 32768 in Q14, one more than a positive 16-bit sample can hold. For a
            // positive peak of 32768 the gain becomes 16383 in place of 16384.
            if (sample > 0 && mapped == (int64_t{1} << 29)) {
                mapped -= 1;
            }
            // The quotient is the Q14 gain that takes the peak to its mapped level: a peak of 1000
            // mapped to 2000 gives 2000 x 16384 / 1000 = 32768, a gain of 2.
            return mapped / std::abs(sample);
        };
        const int64_t gn = gain_of(t);
        const int64_t gp = gain_of(st.last_control);
        const int previous = std::abs(st.last_control);
        // A single frame left at the end is taken into this half-wave, since it would be too short
        // to be judged by itself.
        if (m >= w.frames - 1) {
            m = w.frames;
        }
        int ramp_end = j;
        if (previous < v) {
            // Rising: the ramp ends at the last zero crossing before the sound passes the old level.
            // (The index still describes the samples from h on: gains have been applied only before h.)
            const int louder = w.index.first_louder(h + 1, j - 1, previous);
            // Say h = 1000, j = 5000, the old peak 4000 and the new one 12000. If the sound first
            // passes 4000 at frame 3200 and last crosses zero before that at 3150, the ramp covers
            // 1000 to 3150 and the new gain holds from there to m.
            ramp_end = w.index.last_crossing(h + 1, std::min(louder, j), j);
        } else {
            // Falling: the old gain holds until the last crossing before the quiet stretch that
            // leads into this control point; the ramp runs over that stretch.
            const int louder = w.index.last_louder(h + 1, j - 1, v);
            const int quiet_from = std::max(louder, h) + 1;
            const int hold_end = quiet_from < j ? w.index.first_crossing(quiet_from, j) : j;
            // Say h = 1000, j = 5000, the old peak 12000 and the new one 4000. If the last frame
            // above 4000 is 3200 and the next crossing is at 3230, the old gain covers 1000 to
            // 3230 and the ramp runs from there to 5000.
            apply_gain(w.channel_data(channel) + h, hold_end - h, gp);
            h = hold_end;
        }
        apply_ramp(w.channel_data(channel) + h, ramp_end - h, gp, gn);
        if (m > ramp_end) {
            apply_gain(w.channel_data(channel) + ramp_end, m - ramp_end, gn);
        }
        // The peak is stored as it was before its gain, so the next control point works out the
        // old gain from the curve in force then, even if set_curve has changed it in between.
        st.last_control = t;
        st.scan = m;
        if (m >= w.limit) {
            break;
        }
        h = j = m;
    }
}

int LevelFilter::kernel(std::vector<int>& samples, int frames, int channels, int rate, bool repair,
                        bool flush) {
    Work w{samples, 0, 0, 0, 0, false, m_index};
    w.frames = frames;
    w.channels = channels;
    // A tenth of a second: 4410 frames at 44100 Hz. Rates below 10 would give 0, so at least one
    // frame is kept.
    w.window = std::max(1, rate / 10);
    // A peak before this limit has a full window of frames after it, so nearest_louder never has
    // to judge it on missing data. On a flush the search simply stops at the last frame.
    w.limit = flush ? frames : frames - w.window;
    w.flush = flush;
    Fallback fallback[2];
    if (w.limit > 0) {
        for (int c = 0; c < channels; ++c) {
            w.summarise(c);
            // Repair starts at scan because the frames before it already carry gains, and their
            // peaks no longer show where the input was clipped.
            if (repair && w.reaches_full_scale(m_state[c].scan)) {
                for (int j = m_state[c].scan; j < w.limit;) {
                    const int m = w.half_wave_end(c, j);
                    if (m == frames && !flush) {
                        break;
                    }
                    repair_clipped_half_wave(w.channel_data(c), frames, j, m);
                    j = m;
                }
                // The index still holds the peaks from before the repair, and control_points must
                // choose by the repaired ones.
                w.summarise(c);
            }
            control_points(w, c, fallback[c]);
        }
    }
    if (flush) {
        // Everything goes out; what follows the last control point keeps the gains it has.
        m_state[0] = m_state[1] = ChannelState{};
        return frames;
    }
    int finished = frames;
    // Frames leave for all channels together, so the channel that has got least far decides how
    // many.
    for (int c = 0; c < channels; ++c) {
        finished = std::min(finished, m_state[c].scan);
    }
    if (finished == 0 && frames > rate) {
        // More than a second without a finished control point: take the best candidates instead.
        finished = frames;
        for (int c = 0; c < channels; ++c) {
            // A negative k means the channel met no usable peak, for example because it is silent.
            // One such channel is enough to make finished 0 and send everything out below.
            finished = std::min(finished, fallback[c].k < 0 ? 0 : fallback[c].end);
        }
        if (finished == 0) {
            // All frames leave, so the next block starts at frame 0 for both channels.
            // last_control stays, and the next ramp still starts from its gain.
            m_state[0].scan = m_state[1].scan = 0;
            return frames;
        }
        for (int c = 0; c < channels; ++c) {
            // Only the state moves here; the samples up to each candidate's end keep the values
            // they have. The louder of the old and new peaks is kept as the level the next ramp
            // starts from.
            if (std::abs(fallback[c].control) > std::abs(m_state[c].last_control)) {
                m_state[c].last_control = fallback[c].control;
            }
            m_state[c].scan = fallback[c].end;
        }
    }
    for (int c = 0; c < channels; ++c) {
        // Scan positions follow the frames that stay behind. With scans of 5000 and 3000, 3000
        // frames leave and the scans become 2000 and 0: the first 2000 frames held for channel 0
        // are already scaled, and the next pass skips them.
        m_state[c].scan -= finished;
    }
    return finished;
}

PCMData LevelFilter::run(const PCMData& data, bool flush, PCMData& rest) {
    const bool wide = data.bits_per_sample == 16;
    const int channels = data.channels;
    const int frames = data.frame_count();
    const size_t count = static_cast<size_t>(frames) * channels;
    std::vector<int>& samples = m_samples;
    samples.resize(count);
    const uint8_t* in = data.buffer.data();
    int* left = samples.data();
    int* right = samples.data() + frames;  // used only for stereo
    if (wide) {
        int i = 0;
#if defined(__x86_64__) && defined(__SSE2__)
        // The vector loop takes whole groups of four and leaves i where the plain loop goes on: of
        // 10 frames it takes 8, and the last 2 are read one by one.
        if (channels == 2) {
            // Four little-endian stereo frames: each 32-bit lane holds right << 16 | left.
            for (; i + 4 <= frames; i += 4) {
                const __m128i v =
                    _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + static_cast<size_t>(i) * 4));
                _mm_storeu_si128(reinterpret_cast<__m128i*>(left + i),
                                 _mm_srai_epi32(_mm_slli_epi32(v, 16), 16));
                _mm_storeu_si128(reinterpret_cast<__m128i*>(right + i), _mm_srai_epi32(v, 16));
            }
        }
#endif
        for (; i < frames; ++i) {
            const uint8_t* f = in + static_cast<size_t>(i) * channels * 2;
            left[i] = static_cast<int16_t>(static_cast<uint16_t>(f[0] | (f[1] << 8)));
            if (channels == 2) {
                right[i] = static_cast<int16_t>(static_cast<uint16_t>(f[2] | (f[3] << 8)));
            }
        }
    } else {
        for (int i = 0; i < frames; ++i) {
            const uint8_t* f = in + static_cast<size_t>(i) * channels;
            // 8-bit samples are unsigned around 128 and are widened to the 16-bit range the curve
            // works in: 200 becomes 72 x 256 = 18432, and encode turns that back into 18432 / 256
            // + 128 = 200.
            left[i] = (f[0] - 128) * 256;
            if (channels == 2) {
                right[i] = (f[1] - 128) * 256;
            }
        }
    }
    const int finished = kernel(samples, frames, channels, data.sample_rate, wide, flush);
    auto encode = [&](int from, int n) {
        const int bytes = wide ? 2 : 1;
        SharedBuffer buffer(n * channels * bytes);
        uint8_t* out = buffer.writable_data();
#if defined(__x86_64__) && defined(__SSE2__)
        if (wide && channels == 2) {
            // Saturating packs are the clamps; interleaving the packed halves gives the frames.
            const int* l = samples.data() + from;
            const int* r = samples.data() + static_cast<size_t>(frames) + from;
            int i = 0;
            for (; i + 8 <= n; i += 8) {
                const auto load = [](const int* p) {
                    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
                };
                const __m128i lp = _mm_packs_epi32(load(l + i), load(l + i + 4));
                const __m128i rp = _mm_packs_epi32(load(r + i), load(r + i + 4));
                _mm_storeu_si128(reinterpret_cast<__m128i*>(out + static_cast<size_t>(i) * 4),
                                 _mm_unpacklo_epi16(lp, rp));
                _mm_storeu_si128(reinterpret_cast<__m128i*>(out + static_cast<size_t>(i) * 4 + 16),
                                 _mm_unpackhi_epi16(lp, rp));
            }
            for (; i < n; ++i) {
                for (int c = 0; c < 2; ++c) {
                    const auto u = static_cast<uint16_t>(std::clamp(c == 0 ? l[i] : r[i], -32768, 32767));
                    const size_t at = (static_cast<size_t>(i) * 2 + c) * 2;
                    out[at] = static_cast<uint8_t>(u & 0xFF);
                    out[at + 1] = static_cast<uint8_t>(u >> 8);
                }
            }
            return PCMData(buffer, channels, data.bits_per_sample, data.sample_rate);
        }
#endif
        for (int c = 0; c < channels; ++c) {
            const int* s = samples.data() + static_cast<size_t>(c) * frames + from;
            if (wide) {
                for (int i = 0; i < n; ++i) {
                    // Gains can carry a sample past 16 bits; without the clamp the cast would wrap
                    // a loud peak round to the other sign.
                    const auto u = static_cast<uint16_t>(std::clamp(s[i], -32768, 32767));
                    const size_t at = (static_cast<size_t>(i) * channels + c) * 2;
                    out[at] = static_cast<uint8_t>(u & 0xFF);
                    out[at + 1] = static_cast<uint8_t>(u >> 8);
                }
            } else {
                for (int i = 0; i < n; ++i) {
                    out[static_cast<size_t>(i) * channels + c] =
                        static_cast<uint8_t>(std::clamp(s[i] / 256 + 128, 0, 255));
                }
            }
        }
        return PCMData(buffer, channels, data.bits_per_sample, data.sample_rate);
    };
    // What is left goes back into the input's format, so that join can put the next block straight
    // behind it. After a flush this part has no frames.
    rest = encode(finished, frames - finished);
    return finished > 0 ? encode(0, finished) : PCMData();
}

// Both blocks must have the same format, since the bytes are simply put end to end and the result
// is labelled with b's. The callers flush m_pending before a block of another format gets here.
PCMData LevelFilter::join(const PCMData& a, const PCMData& b) const {
    if (a.empty()) {
        return b;
    }
    SharedBuffer joined(a.buffer.length() + b.buffer.length());
    uint8_t* out = joined.writable_data();
    std::memcpy(out, a.buffer.data(), static_cast<size_t>(a.buffer.length()));
    std::memcpy(out + a.buffer.length(), b.buffer.data(), static_cast<size_t>(b.buffer.length()));
    return PCMData(joined, b.channels, b.bits_per_sample, b.sample_rate);
}

// Sends out all held sound without waiting for look-ahead, and leaves m_pending without a format.
// When there was sound to flush, the kernel also resets both channels, so the next stream starts
// with no earlier control point.
PCMData LevelFilter::flush_pending() {
    m_unfinished_bytes = 0;
    if (m_pending.empty()) {
        m_pending = PCMData();
        return PCMData();
    }
    PCMData rest;
    const PCMData finished = run(m_pending, true, rest);
    m_pending = PCMData();
    return finished;
}

// Cuts at most the asked number of frames off the oldest ready block, and needs m_ready to hold
// one. A block of 2500 frames read 1000 at a time gives 1000, 1000 and 500.
PCMData LevelFilter::take_ready(int maximum) {
    PCMData& front = m_ready.front();
    const int align = front.block_align();
    const int frames = std::min(std::max(maximum, 1), front.frame_count());
    const int bytes = frames * align;
    PCMData piece(SharedBuffer(front.buffer, 0, bytes), front.channels, front.bits_per_sample,
                  front.sample_rate);
    front.buffer = SharedBuffer(front.buffer, bytes, front.buffer.length() - bytes);
    // A remainder shorter than one frame could not be handed out and would stay at the front for
    // good, so it goes with the block. The reference front is not valid after the pop.
    if (front.buffer.length() < std::max(align, 1)) {
        m_ready.pop_front();
    }
    return piece;
}

void LevelFilter::on_data(const PCMData& block) {
    liba::Lock lock(stage_lock());
    const bool whole = !block.empty() && supported(block) && !m_curve.is_identity();
    // Held sound is older than this block, so it has to leave first whenever the block cannot be
    // joined to it.
    if (!whole || (!block.same_format(m_pending) && !m_pending.empty())) {
        const PCMData finished = flush_pending();
        if (!finished.empty()) {
            push(finished);
        }
    }
    if (!whole) {
        push(block);  // the end of a stream, the identity, or a format the filter does not handle
        return;
    }
    PCMData rest;
    const PCMData finished = run(join(m_pending, block), false, rest);
    m_pending = rest;
    if (!finished.empty()) {
        push(finished);
    }
}

PCMData LevelFilter::get_data(int maximum) {
    liba::Lock lock(stage_lock());
    if (!m_ready.empty()) {
        return take_ready(maximum);
    }
    // With no held sound the identity needs no work, and the caller's request goes straight to the
    // provider. If sound is still held after a change to the identity, the loop below flushes it
    // ahead of the next block.
    if (m_curve.is_identity() && m_pending.empty()) {
        return pull(maximum);
    }
    for (;;) {
        const PCMData block = pull(kPullFrames);
        const bool whole = !block.empty() && supported(block) && !m_curve.is_identity();
        if (!whole || (!block.same_format(m_pending) && !m_pending.empty())) {
            const PCMData finished = flush_pending();
            if (!finished.empty()) {
                m_ready.push_back(finished);
            }
        }
        // The flushed sound is already queued, so the block goes in behind it unprocessed. An
        // empty block, the end of the stream, is not queued: the caller gets it as an empty result
        // once m_ready has run out.
        if (!whole) {
            if (!block.empty()) {
                m_ready.push_back(block);
            }
            return m_ready.empty() ? PCMData() : take_ready(maximum);
        }
        // What a pass leaves unfinished is scanned again by the next, so a pass waits until enough new
        // sound has come to be worth it.
        const int batch = kBatchWindows * (block.sample_rate / 10) * block.block_align();
        const int pending = m_pending.buffer.length();
        // m_unfinished_bytes is what the last pass left over, so the difference is the sound added
        // since. At least half a batch of it must have come, otherwise a long unsettled stretch
        // would be scanned again for each block pulled.
        if (pending > std::max(kMinPendingBytes, batch) && pending - m_unfinished_bytes >= batch / 2) {
            PCMData rest;
            const PCMData finished = run(join(m_pending, block), false, rest);
            m_pending = rest;
            m_unfinished_bytes = rest.buffer.length();
            if (!finished.empty()) {
                m_ready.push_back(finished);
            }
        } else {
            m_pending = join(m_pending, block);
        }
        // A pass may finish no frames at all, so the loop goes on pulling until something is ready
        // or the stream ends.
        if (!m_ready.empty()) {
            return take_ready(maximum);
        }
    }
}

}  // namespace audio
