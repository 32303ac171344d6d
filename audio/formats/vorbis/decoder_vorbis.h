#pragma once
// Reader and decoder of Ogg Vorbis files in one, over Tremor's vorbisfile (the integer Vorbis decoder),
// which reads the file through callbacks on our own os::File.
//
// Out: 16-bit PCM of the stream's channels and rate, at most `maximum` (and 8192) sample frames a pull,
// often fewer (what one vorbisfile read gives). Positions and lengths count sample frames; seeks are
// exact to the frame. A damaged page (a gap vorbisfile reports as a hole) is passed over; other decode
// errors and the end of the stream give the empty record.
//
// Threads: every operation holds the reader's lock; vorbisfile is used by one thread at a time.
#include <memory>
#include <string>

#include "audio/formats/decoding_file_reader.h"
#include "audio/formats/file_head.h"
#include "audio/pipeline/pcm_data.h"
#include "audio/pipeline/provider.h"
#include "foundation/critical_section.h"
#include "foundation/file.h"

namespace audio {

class DecoderVorbis : public DecodingFileReader {
  public:
    explicit DecoderVorbis(const std::wstring& path);
    // Over a file opened already, read from its start.
    explicit DecoderVorbis(os::File file);
    // False when the head shows a file this reader refuses: vorbisfile looks for the first Ogg page
    // within 64 KiB of the start.
    static bool recognises(const FileHead& head) { return head.contains("OggS"); }
    ~DecoderVorbis() override;

    PCMData get_data(int maximum) override;

    bool is_open() override;
    bool is_finished() override;
    int get_bits_per_sample() override { return 16; }
    // get_bitrate: the average of all links, bits per second; 0 when not open.
    int seconds_to_units(double seconds) override;
    double units_to_seconds(int units) override;
    int get_length() override;
    int get_position() override;
    void set_position(int units) override;

    static constexpr int kMaxFrames = 8192;

  private:
    struct Vorbisfile;

    os::File m_file;
    std::unique_ptr<Vorbisfile> m_vorbis;  // holds the decoder object; null when not Ogg Vorbis
};

}  // namespace audio
