#include "device/media/media_player.h"

namespace device {
namespace {

// No WMA decoder exists on this platform: the stand-in answers like a player that is present but
// cannot open any file. It is stopped and has nothing loaded.
class MediaPlayerStandIn : public MediaPlayer {
  public:
    bool open(const std::wstring&) override { return false; }
    bool set_auto_start(bool) override { return true; }
    bool set_shown(MediaControls, bool) override { return true; }
    bool read_bit_rate(long& bits_per_second) override {
        bits_per_second = 0;
        return true;
    }
    bool read_position(double& seconds) override {
        seconds = 0.0;
        return true;
    }
    void set_position(double) override {}
    bool read_duration(double& seconds) override {
        seconds = 0.0;
        return true;
    }
    bool read_load_done(bool& done) override {
        done = true;
        return true;
    }
    bool read_play_state(long& state) override {
        state = static_cast<long>(MediaPlayState::Stopped);
        return true;
    }
    bool read_load_state(long& state) override {
        state = static_cast<long>(MediaLoadState::Closed);
        return true;
    }
    void pause() override {}
    void play() override {}
    bool stop() override { return true; }
};

}  // namespace

std::unique_ptr<MediaPlayer> create_media_player() {
    return std::make_unique<MediaPlayerStandIn>();
}

}  // namespace device
