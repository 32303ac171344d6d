#pragma once
// Base of the pull-only playback filters that need a stretch of sound before they can work on it:
// it collects pulled input until more than a threshold is held, lets the derived filter consume what
// it can (`process_block`), and queues what comes out, handing it to the puller in pieces of at most
// the asked frames. A change of format, and the end of the stream, flush the collected input first.
//
// In and out: PCM; what the derived filter makes of it. Pull only: a push is a broken rule and goes to
// the fatal-error reporter.
//
// Threads: pulled on the player thread; derived setters come from the UI thread; all under the stage
// lock.
#include "audio/pipeline/consumer.h"
#include "audio/pipeline/pcm_data.h"
#include "audio/pipeline/provider.h"

namespace audio {

class StreamFilter : public Consumer<PCMData>, public Provider<PCMData> {
  public:
    static constexpr int kThreshold = 10000;  // bytes collected before they are processed

    StreamFilter() = default;

    [[noreturn]] void on_data(const PCMData& block) override;
    PCMData get_data(int maximum) override;

  protected:
    // Called when the format of the stream changes (after the old input was flushed).
    virtual void reset() {}
    // Consumes from the start of `input`, appends what it makes to `output` (or sets it), and returns
    // the bytes of input consumed. With `flush` the input is the last of its stream.
    virtual int process_block(const PCMData& input, PCMData& output, bool flush) = 0;

  private:
    PCMData hand_out(int maximum);
    void append_input(const PCMData& block);

    PCMData m_output;  // processed, not yet handed out
    PCMData m_input;   // collected, not yet consumed
};

}  // namespace audio
