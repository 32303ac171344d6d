#pragma once
// Playback stage behind the noise gate, limiter and booster settings: a dynamic level processor that
// maps the level of the sound through a transfer curve (LevelCurve) without ever changing the gain
// inside a half-wave. Control points are half-wave peaks that are the loudest sample within a tenth of
// a second on either side; the gain the curve asks for at each is reached by a linear ramp that starts
// and ends at zero crossings. To see that far ahead it keeps a tenth of a second of sound back. 16-bit
// half-waves clipped at full scale are repaired first.
//
// In and out: 8-bit or 16-bit PCM of 1 or 2 channels, same format and, over a whole stream, the same
// number of frames (the end of the stream, or a change of format, hands out everything held). Other
// formats pass through unchanged, after what is held. With the identity curve blocks pass as they are.
// Gains are Q14 (16384 = unchanged). Works pulled (player thread) or pushed.
//
// Threads: `get_data` / `on_data` on the player thread; `set_curve` and `clear_state` from the UI
// thread; all under the stage lock.
#include <deque>
#include <vector>

#include "audio/dsp/channel_index.h"
#include "audio/dsp/level_curve.h"
#include "audio/pipeline/consumer.h"
#include "audio/pipeline/pcm_data.h"
#include "audio/pipeline/provider.h"

namespace audio {

class LevelFilter : public Consumer<PCMData>, public Provider<PCMData> {
  public:
    static constexpr int kPullFrames = 5000;
    // Pulled input is processed once more than this waits, and at least kBatchWindows look-ahead
    // windows: each pass rescans the look-ahead and what follows the last control point, so short
    // passes would do most of the work twice.
    static constexpr int kMinPendingBytes = 32000;
    static constexpr int kBatchWindows = 5;

    LevelFilter() = default;

    // Values outside curve -256..256, gate 0..256, limit 0..256 are ignored; (0, 0, 0) is the identity.
    void set_curve(int curve, int gate, int limit);
    // Forgets the per-channel control values and scan positions (the document does so when a setting
    // changes, before `set_curve`).
    void clear_state();

    void on_data(const PCMData& block) override;
    PCMData get_data(int maximum) override;

  private:
    struct ChannelState {
        int last_control = 0;  // signed peak of the last control point; 0 = none yet
        int scan = 0;          // frames into the pending data where the next half-wave starts
    };
    struct Fallback {
        int k = -1;  // distance to a louder sample (larger is better)
        int control = 0;
        int end = 0;  // frame after its half-wave
    };
    struct Work;

    // Finishes what it can of `data` (pending sound joined with new input); returns the finished part
    // and leaves the rest, with the gains already applied to it, in `rest`.
    PCMData run(const PCMData& data, bool flush, PCMData& rest);
    int kernel(std::vector<int>& samples, int frames, int channels, int rate, bool repair, bool flush);
    void control_points(Work& w, int channel, Fallback& fallback);
    PCMData join(const PCMData& a, const PCMData& b) const;
    PCMData flush_pending();
    PCMData take_ready(int maximum);

    LevelCurve m_curve;
    PCMData m_pending;
    int m_unfinished_bytes = 0;   // what the last pulled pass left in pending
    std::deque<PCMData> m_ready;  // pull direction: finished, not yet handed out
    ChannelState m_state[2];
    // Working memory of the passes, kept from one to the next.
    std::vector<int> m_samples;
    ChannelIndex m_index;
};

}  // namespace audio
