#pragma once
// Recording stage: the software input level (see RecordLevelControlSoft). Runs on the recorder thread
// (pushed); the UI thread sets and reads the level, under the stage lock.
#include <memory>

#include "audio/pipeline/pcm_data.h"
#include "audio/pipeline/processor.h"
#include "audio/record/record_level_control_impl.h"

namespace audio {

class RecordLevelControl : public Processor<PCMData, PCMData> {
  public:
    RecordLevelControl();
    // Waits for a block being processed on the recorder thread before the implementation goes.
    ~RecordLevelControl() override;

    void set_level(double level);
    double get_level();

  protected:
    PCMData process(const PCMData& block) override;

  private:
    std::unique_ptr<RecordLevelControlImpl> m_impl;
};

}  // namespace audio
