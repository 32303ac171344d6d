#pragma once
// Reader and decoder of Musepack files (stream versions 7 and 8) in one, over Debian's libmpcdec, which
// reads the file through a reader record of our callbacks on os::File and gives floating-point samples;
// they are turned into 16-bit PCM here (full scale 1.0 = 32768, cut to the 16-bit range).
//
// Out: 16-bit PCM, at most `maximum` sample frames a pull, taken from the last decoded frame (up to 1152
// sample frames; the first frame of a stream and the first after a seek are shorter). Positions and
// lengths count sample frames; the position counts frames decoded, so it runs up to one decoded frame
// ahead of what the consumer has received. Decode errors and the end of the stream give the empty record.
//
// Threads: every operation holds the reader's lock.
#include <string>

#include "audio/formats/decoding_file_reader.h"
#include "audio/formats/file_head.h"
#include "audio/pipeline/pcm_data.h"
#include "audio/pipeline/provider.h"
#include "foundation/critical_section.h"
#include "foundation/file.h"

struct mpc_demux_t;
struct mpc_reader_t;

namespace audio {

class DecoderMPC : public DecodingFileReader {
  public:
    explicit DecoderMPC(const std::wstring& path);
    // Over a file opened already, read from its start.
    explicit DecoderMPC(os::File file);
    // False when the head shows a file this reader refuses: a Musepack stream starts with "MP+" (SV7) or
    // "MPCK" (SV8), after an ID3v2 tag when there is one.
    static bool recognises(const FileHead& head);
    ~DecoderMPC() override;

    PCMData get_data(int maximum) override;

    bool is_open() override;
    bool is_finished() override;
    int get_bits_per_sample() override { return 16; }
    int seconds_to_units(double seconds) override;
    double units_to_seconds(int units) override;
    int get_length() override;
    int get_position() override;
    void set_position(int units) override;

    // One libmpcdec sample (full scale +-1.0) as a 16-bit sample.
    static int16_t to_sample16(float sample);

  private:
    bool decode_next();

    os::File m_file;
    mpc_demux_t* m_demux = nullptr;
    mpc_reader_t* m_reader = nullptr;  // owned; libmpcdec keeps a pointer to it
    int m_position = 0;                // sample frames decoded
    int m_length = 0;                  // sample frames of the stream
    PCMData m_pending;
};

}  // namespace audio
