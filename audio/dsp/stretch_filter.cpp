/*
 * Doubles the duration of sound without lowering its pitch by writing stretches between similar
 * positive peaks twice. process_block splits the input into channels, stretch_channel chooses the
 * stretches and write_doubled writes them, each channel at its own pace. Frames that are finished
 * in every channel, less a tenth of a second, are given out and consumed. The doubled output
 * beyond them waits in m_carry, while m_position records how far each channel has got in the input
 * that is kept.
 */
#include "audio/dsp/stretch_filter.h"

#include "audio/dsp/dsp_limits.h"

#include <algorithm>
#include <cstdlib>

namespace audio {

namespace {

// The number of waiting marks at which a stretch is written even without a dominant peak.
constexpr size_t kMaxMarks = 5;

// 8-bit samples are unsigned with silence at 128, 16-bit ones signed and low byte first; both come
// out centred on 0.
int read_sample(const uint8_t* p, bool wide) {
    return wide ? static_cast<int16_t>(static_cast<uint16_t>(p[0] | (p[1] << 8))) : p[0] - 128;
}

void write_sample(uint8_t* p, bool wide, int v) {
    if (wide) {
        const auto u = static_cast<uint16_t>(std::clamp(v, -32768, 32767));
        p[0] = static_cast<uint8_t>(u & 0xFF);
        p[1] = static_cast<uint8_t>(u >> 8);
    } else {
        p[0] = static_cast<uint8_t>(std::clamp(v, -128, 127) + 128);
    }
}

}  // namespace

void StretchFilter::set_factor(int factor) {
    liba::Lock lock(stage_lock());
    if ((factor == 1 || factor == 2) && factor != m_factor) {
        m_factor = factor;
        // Positions and carry describe doubled output for input that is still held. Dropping both
        // loses no sound, since that input is then processed again from its first frame.
        m_position[0] = m_position[1] = 0;
        m_carry = PCMData();
    }
}

int StretchFilter::factor() {
    liba::Lock lock(stage_lock());
    return m_factor;
}

void StretchFilter::reset() {
    m_position[0] = m_position[1] = 0;
    m_carry = PCMData();
}

// The second copy of a stretch starts as the sound that follows it would and fades into the stretch's
// own start, so both joins continue the waveform.
void StretchFilter::write_doubled(Channel& ch, int start, int length) {
    const std::vector<int>& in = *ch.in;
    std::vector<int>& out = *ch.out;
    const int avail = ch.end - start;
    // Output runs at exactly twice the input position, so start must equal ch.position; otherwise
    // the output would get out of step.
    int o = 2 * ch.position;
    for (int i = 0; i < length; ++i) {
        out[static_cast<size_t>(o++)] = in[static_cast<size_t>(start + i)];
    }
    for (int i = 0; i < length; ++i) {
        const int own = in[static_cast<size_t>(start + i)];
        int v = own;
        // Near the end of the input there is no following sound to fade from, and the copy stays
        // plain. Elsewhere, with length 4 and i 2, a following sample of 80 and an own one of 40
        // give (2 * 80 + 2 * 40) / 4 = 60. The products are 64-bit because a stretch beyond 65536
        // frames could overflow an int.
        if (length + i < avail - 1) {
            v = static_cast<int>(
                (static_cast<long long>(length - i) * in[static_cast<size_t>(start + length + i)] +
                 static_cast<long long>(i) * own) /
                length);
        }
        out[static_cast<size_t>(o++)] = v;
    }
    ch.position += length;
}

// Among marks [from, to), the one whose peak lies within lo..hi and is nearest to target (the
// earliest on ties); `to` - 1 when none lies within.
int StretchFilter::nearest(const std::vector<Mark>& marks, size_t from, size_t to, int target, int lo,
                           int hi) {
    int best = static_cast<int>(to) - 1;
    int best_distance = -1;
    for (size_t i = from; i < to; ++i) {
        const int p = marks[i].peak;
        if (p < lo || p > hi) {
            continue;
        }
        const int d = std::abs(p - target);
        if (best_distance < 0 || d < best_distance) {
            best_distance = d;
            best = static_cast<int>(i);
        }
    }
    return best;
}

// Walks the half-waves from the saved position and marks positive ones with prominent peaks as
// possible cuts. Marks last for one pass only: whatever is not written by the end is scanned again
// next time from the returned position. The front mark always starts at ch.position.
void StretchFilter::stretch_channel(Channel& ch, int& position, int rate, bool flush) const {
    const std::vector<int>& s = *ch.in;
    const int end = ch.end;
    // 5 ms and a third of that: 220 and 73 frames at 44100 Hz.
    const int w5 = std::max(1, rate / 200);
    const int w6 = rate / 600;
    ch.position = std::min(position, end);
    std::vector<Mark> marks;
    int j = ch.position;
    while (j < end) {
        int m = j + 1;
        int q = j;
        // A zero sample ends the run and forms a half-wave of its own. The product of two 16-bit
        // samples fits an int.
        while (m < end && s[static_cast<size_t>(m)] * s[static_cast<size_t>(m - 1)] > 0) {
            if (s[static_cast<size_t>(m)] > s[static_cast<size_t>(q)]) {
                q = m;
            }
            ++m;
        }
        if (m == end && !flush) {
            break;  // the half-wave may go on in the next input
        }
        if (!flush && q >= end - w5) {
            break;  // its surroundings are not all in yet
        }
        const int d_peak = s[static_cast<size_t>(q)];
        int k = w5;
        bool mark = false;
        // k becomes the distance to the nearest higher sample, or stays w5 if there is none closer
        // than that. At 44100 Hz a higher sample 100 frames away still allows a mark, one 50
        // frames away does not.
        if (m < end - w5) {
            for (int d = 1; d < w5; ++d) {
                if ((q - d >= 0 && s[static_cast<size_t>(q - d)] > d_peak) ||
                    (q + d < end && s[static_cast<size_t>(q + d)] > d_peak)) {
                    k = d;
                    break;
                }
            }
            mark = d_peak >= 0 && k >= w6;
        } else {
            // Without a flush the half-wave stays unmarked until a later pass sees more sound
            // after it. In a flush k is still w5, so each mark here counts as dominant.
            mark = flush && d_peak >= 0;
        }
        if (mark) {
            if (marks.empty() && j > ch.position) {
                // Sound before the first mark of this pass is doubled as it stands, so none is lost.
                write_doubled(ch, ch.position, j - ch.position);
            }
            marks.push_back(Mark{j, d_peak});
            // A dominant peak closes the run, which is cut at marks whose peaks lie between those
            // of its two ends. With peaks 900, 400, 910, 950 the hops go from 900 to 910 to 950,
            // giving two stretches. The last mark is always within the bounds, so the walk reaches
            // it.
            if (k == w5 && marks.size() > 1) {
                const int lo = std::min(marks.front().peak, marks.back().peak);
                const int hi = std::max(marks.front().peak, marks.back().peak);
                size_t current = 0;
                while (current + 1 < marks.size()) {
                    const auto next = static_cast<size_t>(
                        nearest(marks, current + 1, marks.size(), marks[current].peak, lo, hi));
                    write_doubled(ch, marks[current].start, marks[next].start - marks[current].start);
                    current = next;
                }
                marks.erase(marks.begin(), marks.end() - 1);
            } else if (marks.size() == kMaxMarks) {
                // Peaks 500, 200, 480, 300, 350 choose 480: the sound up to the third mark is
                // doubled, and three marks remain.
                const auto chosen = static_cast<size_t>(
                    nearest(marks, 1, kMaxMarks, marks.front().peak, INT32_MIN, INT32_MAX));
                write_doubled(ch, marks.front().start, marks[chosen].start - marks.front().start);
                marks.erase(marks.begin(), marks.begin() + static_cast<long>(chosen));
            }
        }
        j = m;
    }
    if (flush && ch.position < end) {
        write_doubled(ch, ch.position, end - ch.position);
    }
    position = ch.position;
}

int StretchFilter::process_block(const PCMData& input, PCMData& output, bool flush) {
    const int bytes = input.bits_per_sample / 8;
    const bool supported = (input.channels == 1 || input.channels == 2) && (bytes == 1 || bytes == 2) &&
                           input.bits_per_sample % 8 == 0 && input.sample_rate > 0 &&
                           input.sample_rate <= kMaxDspSampleRate;
    // Passing through consumes everything at once, so nothing is held back for a later pass.
    if (m_factor != 2 || !supported) {
        output = input;
        m_carry = PCMData();
        return input.buffer.length();
    }
    const bool wide = bytes == 2;
    const int channels = input.channels;
    const int align = input.block_align();
    const int end = input.frame_count();
    const int look_back = input.sample_rate / 10;

    // Output frames 0 .. 2 x end, starting with the carry.
    std::vector<std::vector<int>> in(static_cast<size_t>(channels),
                                     std::vector<int>(static_cast<size_t>(end)));
    std::vector<std::vector<int>> out(static_cast<size_t>(channels),
                                      std::vector<int>(static_cast<size_t>(2 * end), 0));
    const uint8_t* src = input.buffer.data();
    for (int i = 0; i < end; ++i) {
        for (int c = 0; c < channels; ++c) {
            in[static_cast<size_t>(c)][static_cast<size_t>(i)] =
                read_sample(src + static_cast<size_t>(i) * align + c * bytes, wide);
        }
    }
    // Restores output already written for the kept input. A channel that was behind has zeros at
    // the end of its carry, which it overwrites from twice its own position.
    const int carried = std::min(m_carry.frame_count(), 2 * end);
    for (int i = 0; i < carried; ++i) {
        for (int c = 0; c < channels; ++c) {
            out[static_cast<size_t>(c)][static_cast<size_t>(i)] =
                read_sample(m_carry.buffer.data() + static_cast<size_t>(i) * align + c * bytes, wide);
        }
    }

    int written = 0;
    int least = end;
    for (int c = 0; c < channels; ++c) {
        Channel ch{&in[static_cast<size_t>(c)], &out[static_cast<size_t>(c)], end, 0};
        stretch_channel(ch, m_position[c], input.sample_rate, flush);
        written = std::max(written, 2 * m_position[c]);
        least = std::min(least, m_position[c]);
    }
    // The slower channel decides. At 44100 Hz, positions 9000 and 8500 consume 8500 - 4410 = 4090
    // frames. The tenth of a second kept before the position lets the peak test look backwards in
    // the next pass.
    const int consumed = flush ? end : std::max(0, least - look_back);
    if (flush) {
        m_position[0] = m_position[1] = 0;
    } else {
        for (int c = 0; c < channels; ++c) {
            // The caller removes the consumed frames, so positions move with the new start of the
            // input: 9000 and 8500 become 4910 and 4410.
            m_position[c] -= consumed;
        }
    }

    auto encode = [&](int from, int frames) {
        SharedBuffer buffer(frames * align);
        uint8_t* dst = buffer.writable_data();
        for (int i = 0; i < frames; ++i) {
            for (int c = 0; c < channels; ++c) {
                write_sample(dst + static_cast<size_t>(i) * align + c * bytes, wide,
                             out[static_cast<size_t>(c)][static_cast<size_t>(from + i)]);
            }
        }
        return PCMData(buffer, channels, input.bits_per_sample, input.sample_rate);
    };
    output = encode(0, 2 * consumed);
    // In the same example 8180 frames go out and 18000 - 8180 = 9820 are carried, up to the end of
    // the faster channel.
    m_carry = flush ? PCMData() : encode(2 * consumed, std::max(0, written - 2 * consumed));
    return consumed * align;
}

}  // namespace audio
