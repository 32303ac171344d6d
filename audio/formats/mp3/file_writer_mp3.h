#pragma once
// The MP3 file writer at the end of an MP3 record chain: writes the bytes of every MP3Data run it is
// pushed, in order, as a bare stream of frames with no header or tag of its own. It gathers bytes so that
// the file is written in pieces rather than frame by frame: up to kBufferBytes, or, once the owner has
// said how much the stream makes in a second (`hold_at_most`, the record chain does), about one second of
// it, so that a recording killed at any moment has all but its last second on disk. `write_held` writes
// what is gathered at once (the document calls it when a recording pauses).
//
// Appending continues an existing file behind its last whole frame (part of a frame, as a killed
// recording can leave it, is written over); a trailing ID3v1 tag ("TAG" in the last 128 bytes) is kept
// behind the frames: every write puts it back after the new end, so the file ends with its tag even when
// the program is killed. close() writes what is held and says whether everything reached the file; the
// destructor closes what is left.
// An Info (or Xing) frame at the very start of the file is written, or when appending left, without its
// tag name: its frame and byte counts and its padding describe another stream than the one written now
// (frames copied from a converted file, or a converted file grown by a recording), and decoders that
// trusted them would show a wrong length or cut the new end. The frame stays as a silent frame. (The
// conversion writes its own Info frame over the first frame once the file is closed.)
// A short write turns is_ok() false and drops everything after it; the file is cut back to the last of
// its frames that reached it whole, and get_length then counts the bytes that stay in the file. A new file
// that got no byte at all (nothing recorded, or a full disk from the first write) is removed at close, so no
// empty file is left behind.
//
// Threads: pushed on the encoder's thread; every public operation takes the stage lock.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "audio/file_writer.h"
#include "audio/pipeline/coded_data.h"
#include "audio/pipeline/consumer.h"

namespace os {
class File;
}

namespace audio {

class FileWriterMP3 : public Consumer<MP3Data>, public FileWriter {
  public:
    static constexpr int kBufferBytes = 120000;

    FileWriterMP3(const std::wstring& path, bool append);
    ~FileWriterMP3() override;

    // Writes whenever `bytes` are held (at least 1, at most kBufferBytes).
    void hold_at_most(int bytes);
    void on_data(const MP3Data& data) override;
    void write_held() override;
    bool is_ok() override;
    // Bytes written and buffered for writing, the existing file's included when appending.
    int get_length() override;
    int write_error() override;
    // Writes the buffered bytes (and a kept tag) and closes the file; true when all of it is on disk.
    bool close();

  private:
    // Writes at the end of the frames written so far and puts a kept tag back behind them.
    bool write_out(const uint8_t* data, int count);
    bool write_buffered();
    void clear_info_tag_of_existing_file();

    std::wstring m_path;
    bool m_new_file = false;
    std::unique_ptr<os::File> m_file;
    bool m_ok = true;
    int64_t m_written = 0;       // bytes in the file
    int64_t m_stream_start = 0;  // where this writer's first frame goes
    int m_write_error = 0;
    std::vector<uint8_t> m_buffer;
    int m_buffered = 0;
    int m_hold_limit = kBufferBytes;
    std::vector<uint8_t> m_tag;  // a trailing ID3v1 tag of the appended file
    bool m_closed = false;
};

}  // namespace audio
