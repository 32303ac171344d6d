#pragma once
// Recording stage: counts the seconds of sound passing through (frames / rate per block) and hands every
// block on itself. Runs on the recorder thread; the UI thread reads and resets, under the stage lock.
#include "audio/pipeline/pcm_data.h"
#include "audio/pipeline/processor.h"

namespace audio {

class TimeMeter : public Processor<PCMData, PCMData> {
  public:
    double get_time();
    void reset();

  protected:
    PCMData process(const PCMData& block) override;

  private:
    double m_time = 0.0;  // seconds
};

}  // namespace audio
