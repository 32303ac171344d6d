#pragma once
// Playback stage that plays faster or slower by dropping or repeating whole sample frames, so the
// pitch moves with the speed. The rate is input frames consumed per output frame: 2.0 plays twice as
// fast, 0.5 half as fast. Rate 1.0 hands blocks on as they are; rate 0.0 holds playback: a pull then
// gets silence of the asked length (in the stream's last format) without consuming input, and pushed
// blocks are dropped.
//
// In and out: PCM of any format (frames are copied, never looked into); the output has the input's
// format. Works pulled (the player's thread) or pushed.
//
// Threads: `get_data` / `on_data` on the player thread, `set_rate` from the UI thread, all under the
// stage lock.
#include "audio/pipeline/consumer.h"
#include "audio/pipeline/pcm_data.h"
#include "audio/pipeline/provider.h"

namespace audio {

class FastPlay : public Consumer<PCMData>, public Provider<PCMData> {
  public:
    FastPlay() = default;

    // Takes a new rate and starts reading again at the next block's first frame; false when the rate
    // is the current one, or not a usable rate (negative, below 1/64, not finite), which changes nothing.
    bool set_rate(double rate);
    double rate();
    // Starts reading again at the next block's first frame (a new stream after a jump), at the same rate.
    void restart();

    void on_data(const PCMData& block) override;
    PCMData get_data(int maximum) override;

    // The resampling step on its own: `position` is where, in frames from the block's start, the next
    // output frame is taken, and is left where the next block continues.
    static PCMData resample(const PCMData& block, double rate, double& position);

  private:
    PCMData silence(int frames) const;

    double m_rate = 1.0;
    double m_position = 0.0;  // frames from the start of the next input block
    PCMData m_format;         // the last block seen, for the format of held silence
};

}  // namespace audio
