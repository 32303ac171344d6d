#pragma once
// How the input gain is applied: the interface behind `RecordLevelControl`, reached only through that
// stage and under its lock. The level is the user's input level setting, 0..1, 0.5 meaning unchanged.
#include "audio/pipeline/pcm_data.h"

namespace audio {

class RecordLevelControlImpl {
  public:
    virtual ~RecordLevelControlImpl() = default;
    virtual double get_level() = 0;
    virtual void set_level(double level) = 0;
    // The base hands the block on unchanged.
    virtual PCMData process(const PCMData& in) { return in; }
};

}  // namespace audio
