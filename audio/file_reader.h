#pragma once
// The face through which the program sees a readable audio file (WAV PCM, MS ADPCM, GSM 06.10, MP3,
// Ogg Vorbis, Musepack, WMA): whether it opened, the stream's format, a read position in units of the
// reader's own, conversions between units and seconds, and pushing a stretch of the file to the
// consumer linked to the reader's provider face without a player pulling.
//
// Units: bytes of the "data" chunk (WAV PCM), codec blocks (WAV ADPCM and GSM), byte offsets (MP3),
// sample frames (Vorbis, Musepack), milliseconds (WMA). Each reader converts to and from seconds itself.
//
// Threads: every operation of an implementation runs under the reader's own re-entrant lock, so the
// player thread's pulls and the UI thread's seeks and queries interleave whole. Readers report no errors:
// a file that does not open leaves the reader not open, and the end of the data is an empty record.
namespace audio {

class FileReader {
  public:
    virtual ~FileReader() = default;

    virtual bool is_open() = 0;
    virtual bool is_finished() = 0;
    virtual int get_channels() = 0;
    // Bits per sample of the PCM that playing this file produces.
    virtual int get_bits_per_sample() = 0;
    virtual int get_sample_rate() = 0;
    // Bits per second of the coded stream.
    virtual int get_bitrate() = 0;
    virtual int seconds_to_units(double seconds) = 0;
    virtual double units_to_seconds(int units) = 0;

    double get_length_seconds() { return units_to_seconds(get_length()); }
    double get_position_seconds() { return units_to_seconds(get_position()); }
    void seek_seconds(double seconds) { set_position(seconds_to_units(seconds)); }

    virtual int get_length() = 0;
    virtual int get_position() = 0;
    virtual void set_position(int units) = 0;
    // Push that much playing time, or that many units, to the linked consumer; true when all of it
    // passed, false when the reader is not open or its data ran out first.
    virtual bool push_seconds(double seconds) = 0;
    virtual bool push_units(int units) = 0;
};

}  // namespace audio
