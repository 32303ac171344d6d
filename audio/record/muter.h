#pragma once
// Recording stage: while muted, hands on silence of the block's length and format (128 for 8-bit
// samples, 0 for every other depth); otherwise the block itself. Runs on the recorder thread (pushed);
// the UI thread sets and reads the flag, under the stage lock.
#include "audio/pipeline/pcm_data.h"
#include "audio/pipeline/processor.h"

namespace audio {

class Muter : public Processor<PCMData, PCMData> {
  public:
    void set_muted(bool muted);
    bool is_muted();

  protected:
    PCMData process(const PCMData& block) override;

  private:
    bool m_muted = false;
};

}  // namespace audio
