#pragma once
// Reads an MPEG audio file (Layer I, II or III of MPEG-1, MPEG-2 and MPEG-2.5) frame by frame.
//
// Recognition trusts no tag: the stream is the first frame header, within the first 64 KB after an ID3v2
// tag, that is confirmed by matching headers exactly one and two frame lengths later (or by the end of
// the file). An Info or Xing frame in that place (a gapless encoder's, our conversion's) holds no sound:
// reading starts behind it, and no position before its end is read. That header fixes the stream's
// format; afterwards only frames whose headers match it are
// delivered, and anything else (junk, a damaged frame, a frame of another format) is skipped byte by byte
// up to the next matching header. An ASF (WMA) file is never taken.
//
// Out: one MP3Data per frame: at least 2000 bytes (frame_length + 8 when the frame is longer) copied
// from the frame's first byte, the bytes past the end of the file zero (libmad reads a few bytes past a
// frame), and the frame's length. The `maximum` of get_data is ignored. Positions and lengths are byte
// offsets in the file; the format (channels, rate, bit rate) comes from the first confirmed header, so
// times of variable-rate files are estimates. Bits per sample is 16 (what the decoder produces).
//
// Threads: every operation holds the reader's own lock (the player's pulls against the UI's seeks).
#include <string>
#include <vector>

#include "audio/formats/mp3/mp3_header.h"
#include "audio/locked_file_reader.h"
#include "audio/pipeline/coded_data.h"
#include "audio/pipeline/provider.h"
#include "foundation/critical_section.h"
#include "foundation/file.h"

namespace audio {

class FileReaderMP3 : public Provider<MP3Data>, public LockedFileReader {
  public:
    explicit FileReaderMP3(const std::wstring& path);
    // Over a file opened already, read from its start.
    explicit FileReaderMP3(os::File file);
    ~FileReaderMP3() override;

    // The next frame of the stream's format; the empty record at the end of the file.
    MP3Data get_data(int maximum) override;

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

    // The stream's format as recognised (all zero for a file that did not open; an empty file never
    // opens).
    MP3Header get_format();

    static constexpr int kBufferBytes = 10000;
    static constexpr int kFrameCopyBytes = 2000;
    // How far the recognition looks for the first confirmed frame, past an ID3v2 tag.
    static constexpr int kSearchBytes = 65536;

  private:
    bool recognise();
    void refill();
    bool search_header(MP3Header& found);
    bool at_end_of_file() const { return m_bytes_read >= m_file_size; }
    int64_t position_locked() const { return m_bytes_read - m_fill + m_read_index; }

    os::File m_file;
    int64_t m_file_size = 0;
    MP3Header m_format;
    int64_t m_bytes_read = 0;   // file offset just past the buffered bytes
    int64_t m_first_sound = 0;  // the end of a leading Info frame; 0 without one
    bool m_open = false;
    std::vector<uint8_t> m_buffer = std::vector<uint8_t>(kBufferBytes);
    int m_fill = 0;        // valid bytes in the buffer
    int m_read_index = 0;  // next byte to examine
};

}  // namespace audio
