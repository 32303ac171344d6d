#pragma once
// WMA files are not decoded by the audio engine: a media player (device/media) plays them on its own.
// This reader wraps that player as a FileReader so that the document can open, pause, resume, seek and
// time a WMA file like any other; its provider face yields no PCM at all (the play chain says it has no
// PCM output, so no PCM player is started for it).
//
// Only one WMA reader plays at a time: one made while another is alive is never open. Opening loads the
// file held at 0 s; set_paused(false) starts it. The end shows when the position is read: the play state
// falls from playing to stopped, and the position then reads as the length.
//
// Units: milliseconds. Format reports are fixed (1 channel, 16 bits, 44100 Hz): the player plays the
// file itself, and nothing downstream uses them. On this platform the player opens no file, so every
// WMA reader stays not open.
//
// Threads: the UI thread only (the player and its message pumping belong to it); operations hold the
// reader's lock all the same.
#include <memory>
#include <string>

#include "audio/file_reader.h"
#include "audio/formats/wma/wma_window.h"
#include "audio/pipeline/pcm_data.h"
#include "audio/pipeline/provider.h"
#include "foundation/critical_section.h"

namespace audio {

class FileReaderWMA : public Provider<PCMData>, public FileReader {
  public:
    // How long opening waits for the player to load the file.
    static constexpr int kLoadTimeoutMs = 10000;

    explicit FileReaderWMA(const std::wstring& path);
    // With a given player (null: none could be made).
    FileReaderWMA(const std::wstring& path, std::unique_ptr<device::MediaPlayer> player,
                  int timeout_ms = kLoadTimeoutMs);
    ~FileReaderWMA() override;

    // Always the empty record: the player plays the file itself.
    PCMData get_data(int maximum) override;

    // Pauses (true) or resumes (false) the player; always true.
    bool set_paused(bool paused);
    bool is_paused();

    bool is_open() override;
    bool is_finished() override;
    int get_channels() override { return 1; }
    int get_bits_per_sample() override { return 16; }
    int get_sample_rate() override { return 44100; }
    int get_bitrate() override;
    int seconds_to_units(double seconds) override { return static_cast<int>(seconds * 1000.0); }
    double units_to_seconds(int units) override { return units * 0.001; }
    int get_length() override;
    int get_position() override;
    void set_position(int units) override;
    bool push_seconds(double) override { return false; }
    bool push_units(int) override { return false; }

    // Where the next reader's hidden window goes: one of four rows, in turn.
    static device::Rect next_placement();

  private:
    double duration();

    std::unique_ptr<WMAWindow> m_window;  // null when another WMA reader was alive
    liba::CriticalSection m_lock;
    bool m_paused = false;
    bool m_open = false;
    long m_last_play_state = 0;
};

}  // namespace audio
