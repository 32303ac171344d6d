#pragma once
// Playback stage that plays at half speed with the pitch kept: it finds pitch marks (peaks of positive
// half-waves that stand out over 5 ms on either side), and writes each stretch of sound between chosen
// marks twice, the second copy crossfading from the sound that follows into the stretch's own start,
// so that the repeat joins smoothly on both ends. Factor 1 passes the sound through.
//
// In and out: 8-bit or 16-bit PCM of 1 or 2 channels, stretched in the same format; at factor 2 other
// formats pass through unchanged. It keeps a tenth of a second of input as context for the next
// search; the end of the stream (or a change of format) flushes everything, so the output of a stream
// is exactly twice its input at factor 2.
//
// Threads: pulled on the player thread; `set_factor` from the UI thread; all under the stage lock.
#include <vector>

#include "audio/dsp/stream_filter.h"

namespace audio {

class StretchFilter : public StreamFilter {
  public:
    StretchFilter() = default;

    // 1 passes sound through, 2 doubles its duration; other values are ignored. A change restarts
    // the mark search.
    void set_factor(int factor);
    int factor();

  protected:
    void reset() override;
    int process_block(const PCMData& input, PCMData& output, bool flush) override;

  private:
    struct Mark {
        int start = 0;  // first frame of the half-wave
        int peak = 0;   // its largest sample value
    };
    // One channel's work on the collected input (samples centred on 0).
    struct Channel {
        const std::vector<int>* in = nullptr;
        std::vector<int>* out = nullptr;
        int end = 0;       // frames of input
        int position = 0;  // output frames written / 2
    };

    void stretch_channel(Channel& ch, int& position, int rate, bool flush) const;
    static void write_doubled(Channel& ch, int start, int length);
    static int nearest(const std::vector<Mark>& marks, size_t from, size_t to, int target, int lo, int hi);

    PCMData m_carry;  // output made beyond the consumed input, first in the next output
    int m_factor = 1;
    int m_position[2] = {0, 0};  // per channel: frames into the collected input where the search resumes
};

}  // namespace audio
