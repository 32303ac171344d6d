#pragma once
// The fixed head of the playback path: hands every block of the play chain linked in front of it on
// unchanged, and notes when the chain answered a pull with nothing. The document moves to the next item
// only once the chain has run dry, so the last frames a decoder still held are never cut off.
//
// Threads: pulled on the player thread; `restart` and `ran_dry` on the UI thread; under the stage lock.
#include "audio/pipeline/null_processor.h"
#include "foundation/lock.h"

class PlaybackHead : public audio::NullProcessor {
  public:
    // A new chain is linked: it has not run dry yet.
    void restart() {
        liba::Lock lock(stage_lock());
        m_dry = false;
    }
    bool ran_dry() {
        liba::Lock lock(stage_lock());
        return m_dry;
    }

  protected:
    audio::PCMData process(const audio::PCMData& block) override {
        if (block.empty()) {
            m_dry = true;
        }
        return block;
    }

  private:
    bool m_dry = false;
};
