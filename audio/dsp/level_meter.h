#pragma once
// Playback stage, the last before the player: lets blocks through unchanged and keeps a time-stamped
// history of their peaks, 15 values per second of sound, so that `get_level` answers with the level
// being heard now rather than that of the block just pulled (the player queues about 1.2 s ahead).
//
// The first block after an empty history is taken to start being heard as it passes. Time is the tick
// clock's seconds since the meter's time base was last restarted.
//
// Threads: `process` on the player thread (pulled); `get_level`, `set_paused` and `clear` on the UI
// thread; all under the stage lock.
#include <cstdint>
#include <deque>
#include <vector>

#include "audio/pipeline/pcm_data.h"
#include "audio/pipeline/processor.h"
#include "foundation/tick_clock.h"

namespace audio {

class LevelMeter : public Processor<PCMData, PCMData> {
  public:
    static constexpr double kValuesPerSecond = 15.0;

    LevelMeter();

    double get_level();  // 0..1; 0 when nothing is stored
    void set_paused(bool paused);
    void clear();

  protected:
    PCMData process(const PCMData& block) override;

  private:
    struct Record {
        std::vector<double> peaks;  // one per step of the block, 0..1
        int sample_rate = 0;
        double duration = 0.0;  // seconds
    };

    double now() const;
    void drop_heard();

    TickClock m_clock;
    std::deque<Record> m_history;
    double m_front_start = 0.0;  // seconds on the clock: when the first record began to be heard
    double m_pause_time = 0.0;
    bool m_paused = false;
};

}  // namespace audio
