#pragma once
// Readers of WAV files: PCM (positions in bytes of the data chunk), MS ADPCM and GSM 06.10 (positions in
// codec blocks). Each is the provider of its data record and a FileReader; the play chain deletes it
// through its provider face and controls it through its reader face.
//
// A reader opens its file in the constructor and reads the header there (wav_info.h); a file that does
// not open or is of another kind leaves it not open. Data sizes missing from the header (a recording cut
// short) are taken from the file's length, and the last, partly filled codec block is played.
//
// Threads: every operation holds the reader's own lock, so the player thread's get_data and the UI
// thread's queries and seeks interleave whole. The push operations run on the caller's thread and hold
// the lock inside each get_data; the consumer's lock is taken by the push.
#include <memory>
#include <string>

#include "audio/formats/wav/wav_info.h"
#include "audio/formats/wav/wav_stream.h"
#include "audio/locked_file_reader.h"
#include "audio/pipeline/coded_data.h"
#include "audio/pipeline/pcm_data.h"
#include "audio/pipeline/provider.h"
#include "foundation/critical_section.h"

namespace audio {

class FileReaderWAV : public LockedFileReader {
  public:
    virtual const WAVInfo& get_header() = 0;

  protected:
    explicit FileReaderWAV(std::unique_ptr<WAVStream> stream) : m_stream(std::move(stream)) {}
    // Opens the file read-only.
    static std::unique_ptr<WAVStream> open_file(const std::wstring& path);
    // Whether a file with this head may be a WAV file of the format tag.
    static bool head_may_hold(const FileHead& head, uint16_t format_tag) {
        const int found = wav_format_tag_in(head);
        return found == kPastTheHead || found == format_tag;
    }

    // The stream format of the header just read.
    void take_stream_format(const WAVInfo& header);

    std::unique_ptr<WAVStream> m_stream;
    bool m_open = false;
};

class FileReaderWAVPCM : public Provider<PCMData>, public FileReaderWAV {
  public:
    explicit FileReaderWAVPCM(const std::wstring& path);
    explicit FileReaderWAVPCM(std::unique_ptr<WAVStream> stream);
    // False when the head shows a file this reader refuses (see file_head.h).
    static bool recognises(const FileHead& head) { return head_may_hold(head, kWAVFormatPCM); }

    // At most `maximum` sample frames from the read position; the empty record at the end.
    PCMData get_data(int maximum) override;

    bool is_open() override;
    bool is_finished() override;
    int get_bits_per_sample() override;
    int seconds_to_units(double seconds) override;
    double units_to_seconds(int units) override;
    int get_length() override;
    int get_position() override;
    void set_position(int units) override;
    bool push_seconds(double seconds) override;
    bool push_units(int units) override;
    const WAVInfo& get_header() override { return m_header; }

  private:
    WAVInfoPCM m_header;
    int m_length = 0;    // bytes of whole frames in the data chunk
    int m_position = 0;  // bytes from the first data byte
};

// The ADPCM and GSM readers: positions count codec blocks; `kPiece` is how many blocks one push hands
// on at a time.
template <class Header, class Data, int kPiece>
class FileReaderWAVBlocks : public Provider<Data>, public FileReaderWAV {
  public:
    explicit FileReaderWAVBlocks(const std::wstring& path) : FileReaderWAVBlocks(open_file(path)) {}
    explicit FileReaderWAVBlocks(std::unique_ptr<WAVStream> stream);
    // False when the head shows a file this reader refuses (see file_head.h).
    static bool recognises(const FileHead& head) { return head_may_hold(head, Header::kFormatTag); }

    // At most `maximum` whole blocks from the read position; the empty record at the end.
    Data get_data(int maximum) override;

    bool is_open() override;
    bool is_finished() override;
    int get_bits_per_sample() override { return 16; }
    int seconds_to_units(double seconds) override;
    double units_to_seconds(int units) override;
    int get_length() override;
    int get_position() override;
    void set_position(int units) override;
    bool push_seconds(double seconds) override;
    bool push_units(int units) override;
    const WAVInfo& get_header() override { return m_header; }

  private:
    Header m_header;
    int m_length = 0;  // blocks
    int m_block = 0;   // index of the next block
};

using FileReaderWAVADPCM = FileReaderWAVBlocks<WAVInfoADPCM, ADPCMData, 5>;
using FileReaderWAVGSM = FileReaderWAVBlocks<WAVInfoGSM, GSMData, 10>;

extern template class FileReaderWAVBlocks<WAVInfoADPCM, ADPCMData, 5>;
extern template class FileReaderWAVBlocks<WAVInfoGSM, GSMData, 10>;

}  // namespace audio
