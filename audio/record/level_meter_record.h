#pragma once
// Recording stage: the input level meter and the silence timer behind voice-activated recording. Hands
// every block on itself; measures the first channel's positive peak (0..1) and how long the input has
// stayed at or below the threshold. Every depth other than 16 is read as 8-bit. Runs on the recorder
// thread; the UI thread reads and sets, under the stage lock.
#include "audio/pipeline/pcm_data.h"
#include "audio/pipeline/processor.h"

namespace audio {

class LevelMeterRecord : public Processor<PCMData, PCMData> {
  public:
    // `silence_limit`: seconds of silence after which `is_silence_too_long` turns true.
    explicit LevelMeterRecord(double silence_limit);

    void set_threshold(double threshold);  // 0..1 of full scale
    double get_level();                    // the last non-empty block's peak, 0..1
    double get_silence_time();             // seconds
    // Silence time above the limit (strictly).
    bool is_silence_too_long();
    bool is_silent() { return is_silence_too_long(); }

  protected:
    PCMData process(const PCMData& block) override;

  private:
    double m_level = 0.0;
    double m_threshold = 0.0;
    double m_silence_time = 0.0;
    double m_silence_limit = 0.0;
};

}  // namespace audio
