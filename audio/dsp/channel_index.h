#pragma once
// What the level filter's searches need to know about one channel's samples, made in one pass over them:
// each sample's magnitude, a bit per frame for where a half-wave ends (a change of sign against the
// sample before, or a 0 on either side: `crosses` in sample_search.h), and the largest magnitude of each
// block of kBlock frames. The searches then answer from these without looking at a sample twice: the
// end of a half-wave from the bits, its loudest frame and the nearest louder frame from the magnitudes,
// skipping blocks that the summary shows quiet. They give the indices of the sample_search.h forms.
//
// The index describes the samples as they were when it was built: the level filter changes samples only
// behind the point its searches have passed.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "audio/dsp/sample_search.h"

namespace audio {

class ChannelIndex {
  public:
    static constexpr int kBlock = 64;

    // Indexes x[0, frames). The plain form is the reference of the vector form (used where the processor
    // has AVX2): both make the same index.
    void build(const int* x, int frames);
    void build_plain(const int* x, int frames);

    int frames() const { return m_frames; }
    // The largest magnitude of block b (frames b kBlock up to the next block or the end).
    int block_loudest(int b) const { return loudest()[b]; }
    int blocks() const { return static_cast<int>(m_loudest.size()) - 2 * kPad; }

    // The first m in [from, end) with crosses(x[m - 1], x[m]) (from >= 1), or end.
    int first_crossing(int from, int end) const;
    // The last m in [from, end) with crosses(x[m - 1], x[m]), or `none`.
    int last_crossing(int from, int end, int none) const;
    // The first l in [from, to] with |x[l]| > v, or to + 1.
    int first_louder(int from, int to, int v) const;
    // The last l in [from, to] with |x[l]| > v, or from - 1.
    int last_louder(int from, int to, int v) const;
    // As scan_half_wave over the indexed samples (from < limit, from < frames).
    HalfWave half_wave(int from, int limit) const;

    bool operator==(const ChannelIndex&) const = default;

  private:
    // The magnitudes and block maxima have kPad zeros before and after them, so that the vector
    // searches read whole steps at the ends of a range and mask off what lies outside it.
    static constexpr int kPad = 8;
    void size_for(int frames);
    int* magnitude() { return m_magnitude.data() + kPad; }
    const int* magnitude() const { return m_magnitude.data() + kPad; }
    int* loudest() { return m_loudest.data() + kPad; }
    const int* loudest() const { return m_loudest.data() + kPad; }

    int m_frames = 0;
    std::vector<int> m_magnitude;
    std::vector<uint64_t> m_crossing;  // bit m % 64 of word m / 64 for frame m; frame 0's bit is clear
    std::vector<int> m_loudest;
};

}  // namespace audio
