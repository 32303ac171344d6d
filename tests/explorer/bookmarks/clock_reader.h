/*
 * Fakes an audio file for tests that need only a length and time conversions. Both conversions use
 * the same scale, so 1000 units come out as 10 s. The position stays 0, because setting it does
 * nothing and both push methods refuse.
 */
#pragma once
#include "audio/file_reader.h"

namespace explorer_testing {

// A reader of `length` units at 100 units a second; nothing to play.
class ClockReader : public audio::FileReader {
  public:
    explicit ClockReader(int length) : m_length(length) {}
    bool is_open() override { return true; }
    bool is_finished() override { return false; }
    int get_channels() override { return 2; }
    int get_bits_per_sample() override { return 16; }
    int get_sample_rate() override { return 44100; }
    int get_bitrate() override { return 0; }
    // The cast truncates: 0.999 s becomes 99 units.
    int seconds_to_units(double seconds) override { return int(seconds * 100); }
    double units_to_seconds(int units) override { return units / 100.0; }
    int get_length() override { return m_length; }
    int get_position() override { return 0; }
    void set_position(int) override {}
    bool push_seconds(double) override { return false; }
    bool push_units(int) override { return false; }

  private:
    int m_length;
};

}  // namespace explorer_testing
