#pragma once
// The pass-through PCM stage: hands every block on unchanged (same buffer, same format). The document
// keeps one as the fixed head of the playback chain, so that the stages behind it can be relinked while
// the reader in front of it changes. Runs on whichever thread pulls or pushes.
#include "audio/pipeline/pcm_data.h"
#include "audio/pipeline/processor.h"

namespace audio {

class NullProcessor : public Processor<PCMData, PCMData> {
  protected:
    PCMData process(const PCMData& block) override { return block; }
};

}  // namespace audio
