#pragma once
// The source of every recording chain: captures from the device's waveform input into 20 buffers of
// 5000 sample frames and pushes each captured block, on its own thread, to the stage linked behind it.
// The whole chain up to the recording queue runs on that thread, under the recorder's lock.
//
// Threads: the UI thread constructs, calls `start`, `stop`, the getters and destroys; the recorder thread
// handles the device's notices and pushes. `stop` returns once the block of the buffer that was being
// filled has been pushed, and the destructor once every returned buffer has been pushed, so a chain that
// is unlinked right afterwards has received everything that was captured.
// Pulling from the recorder is a broken rule (the fatal-error reporter ends the process).
#include <memory>

#include "audio/devices/recorder.h"
#include "audio/pipeline/pcm_data.h"
#include "audio/pipeline/provider.h"

namespace audio {

class RecorderPCMImpl;

class RecorderPCM : public Recorder, public Provider<PCMData> {
  public:
    // Opens the input device and queues the buffers before returning; capture waits for `start`.
    RecorderPCM(int channels, int sample_rate, int bits_per_sample);
    ~RecorderPCM() override;

    PCMData get_data(int maximum) override;

    bool start() override;
    bool stop() override;
    // Returns once the recorder thread has pushed every buffer the device had handed back before the
    // call (tests on the manual clock wait for capture to reach the chain).
    void sync();
    bool is_stopped() override;
    // A device is open, capture has not run out of buffers (an overrun), and no buffer was refused.
    bool is_ok() override;
    int get_channels() override;
    int get_bits_per_sample() override;
    int get_sample_rate() override;
    int get_bitrate() override;

  private:
    friend class RecorderPCMImpl;
    void push_block(const PCMData& block) { push(block); }

    std::unique_ptr<RecorderPCMImpl> m_impl;
};

}  // namespace audio
