#pragma once
// The sink of every playback chain: pulls PCM blocks from the stage linked in front of it and plays them
// on the device's waveform output through six buffers of 200 ms, refilled one at a time as the device
// hands them back. Its own thread (PlayerPCMImpl) owns the device and does all the pulling; a change of
// format in the stream plays the old format to its end, then reopens the device with the new one.
//
// Threads: the UI thread calls `play`, `stop`, `pause`, `is_paused`, `set_volume`, `get_volume`,
// `is_ok`; these only set requests and wake the player thread (the volume is also applied to the open
// device, under the player's lock). Pulls run on the player thread under the player's lock, so the
// chain's locks are taken after it. Pushing into the player is a broken rule (the fatal-error reporter
// ends the process).
#include <memory>

#include "audio/pipeline/consumer.h"
#include "audio/pipeline/pcm_data.h"

namespace audio {

class PlayerPCMImpl;

class PlayerPCM : public Consumer<PCMData> {
  public:
    PlayerPCM();
    // Stops and joins the player thread; an open device is reset and closed on the way.
    ~PlayerPCM() override;

    void on_data(const PCMData& block) override;

    // Each waits until the thread is ready, sets its request and wakes the thread; true when posted.
    bool play();  // also resumes after `pause`
    bool stop();  // drops what was pulled but not played; the next `play` pulls afresh
    bool pause();
    bool is_paused();

    // Clamped to 0..1; applied to the open device (the same on both channels) and to later ones.
    void set_volume(double volume);
    double get_volume();

    // False after the device failed to open or refused a buffer; playback then stopped, keeping what
    // it had pulled, and the next `play` tries again (and clears the failure).
    bool is_ok();
    // Nothing left to play: no device open and no block waiting. A provider that ran dry while sound
    // was still queued is asked again at every buffer the device hands back, so more sound that comes
    // before the device has played out continues on it without a gap (see player_pcm_impl.cpp).
    bool is_idle();
    // Returns once the player thread has handled every request and device notice posted before the
    // call and those that handling them gave rise to (tests use it to step the player in lock-step with a
    // manual clock). Not for the player thread.
    void sync();

  private:
    friend class PlayerPCMImpl;
    PCMData pull_block(int maximum) { return pull(maximum); }

    std::unique_ptr<PlayerPCMImpl> m_impl;
};

}  // namespace audio
