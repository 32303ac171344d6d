#pragma once
// The media player that plays files the audio engine does not decode (WMA): it opens a file, plays it on
// its own output, pauses, resumes, stops, seeks and reports its position, duration, bit rate and its
// play and load states. The program's WMA reader drives it from the UI thread only.
//
// The handheld has a system media-player control for this. Here no WMA decoder can be installed, so the
// player made by `create_media_player` is a stand-in that opens nothing: setting a file to play fails,
// and the program takes its own path for a file it cannot play. A real engine goes behind this same
// interface.
//
// Units: seconds (doubles) for positions and durations, bits per second for the bit rate. Every read
// returns false when the player has no answer; the caller then uses its own default.
#include <memory>
#include <string>

namespace device {

enum class MediaPlayState : long { Stopped = 0, Paused = 1, Playing = 2 };
enum class MediaLoadState : long { Closed = 0, Loading = 1, Ready = 4 };
// The player's own on-screen parts, all hidden by the program.
enum class MediaControls { Controls, PositionControls, AudioControls, Tracker };

class MediaPlayer {
  public:
    virtual ~MediaPlayer() = default;

    // Loads the file (the path as the program has it); false when the player cannot take it.
    virtual bool open(const std::wstring& path) = 0;
    // Whether loading a file starts playing it; the program loads held at the start.
    virtual bool set_auto_start(bool start) = 0;
    virtual bool set_shown(MediaControls part, bool shown) = 0;

    virtual bool read_bit_rate(long& bits_per_second) = 0;
    virtual bool read_position(double& seconds) = 0;
    virtual void set_position(double seconds) = 0;
    virtual bool read_duration(double& seconds) = 0;
    // True once the player has given up loading or finished it (ends the program's wait).
    virtual bool read_load_done(bool& done) = 0;
    virtual bool read_play_state(long& state) = 0;
    virtual bool read_load_state(long& state) = 0;

    virtual void pause() = 0;
    virtual void play() = 0;
    virtual bool stop() = 0;
};

// The platform's media player; null when there is none at all.
std::unique_ptr<MediaPlayer> create_media_player();

}  // namespace device
