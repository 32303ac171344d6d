#pragma once
// The file side of the WAV writers: makes the file when the first usable block arrives (or opens an
// existing one to append), writes whole codec units behind the header, and patches the header's sizes
// when it closes. The format checks of each kind of file stay with the writers.
//
// While a recording runs, the sizes on disk are brought up to date after every second of data (the
// header's bytes per second; at most every kRefreshBytes), so that a crash or power loss leaves a file
// that other programs, which trust the header, play to within a second of its end; `refresh_sizes` does
// it at once (a paused recording). Every unit is written as it comes: none is held back.
//
// Failures are sticky: once a create, open or write fails, is_ok() is false and nothing more is written,
// but closing still patches the sizes of the whole units that did reach the file, so what was recorded
// stays playable. A new file that failed before any data reached it is removed at close. Used by one thread
// at a time (the writer's lock guards it).
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "audio/formats/wav/wav_info.h"
#include "audio/formats/wav/wav_stream.h"

namespace audio {

enum class WAVOpenMode {
    Create,     // create or truncate, read and write
    ReadWrite,  // open for reading and writing at position 0
};

// Opens a file for the writer; tests hand in one that gives memory streams or fails on purpose.
using WAVStreamOpener = std::function<std::unique_ptr<WAVStream>(const std::wstring& path, WAVOpenMode mode)>;

// The opener over real files (os::File).
WAVStreamOpener file_stream_opener();

class WAVFileOutput {
  public:
    // A RIFF chunk cannot pass 4 GiB: its size field is 32 bits. The last byte is kept for a pad byte.
    static constexpr uint32_t kMaxFileSize = 0xFFFFFFFEu;
    // The longest interval between two refreshes of the sizes: about 6 s of 44.1 kHz stereo PCM.
    static constexpr uint32_t kRefreshBytes = 1u << 20;

    // `header` belongs to the writer and must outlive this object. With `append` the file is opened now
    // and its header read into `header`; otherwise nothing is opened until create().
    WAVFileOutput(WAVInfo& header, std::wstring path, bool append, WAVStreamOpener opener);
    ~WAVFileOutput();
    WAVFileOutput(const WAVFileOutput&) = delete;
    WAVFileOutput& operator=(const WAVFileOutput&) = delete;

    bool is_ok() const { return m_ok; }
    // Why a write failed (errno), when the stream can tell; 0 otherwise.
    int write_error() const {
        return m_write_error != 0 ? m_write_error : m_stream ? m_stream->write_error() : 0;
    }
    bool has_file() const { return m_stream != nullptr; }

    // Creates the file and writes the header that the writer has filled in, with zero sizes.
    bool create();
    // Writes the units of `unit` bytes held in `data` behind the data written so far and returns how many
    // reached the file. A unit cut by the end of `data` is kept and completed by the next call's first
    // bytes (one left at close is no sample and is dropped). A short write or the size limit turns
    // is_ok() false; the data size then covers only whole units, and the next write would start right
    // after them.
    uint32_t write_units(const uint8_t* data, int length, int unit);
    // Writes the sizes of the data written so far into the header on disk now.
    bool refresh_sizes();
    // Patches the header's sizes and closes the file; true when the file holds everything written so
    // far with a correct header. Closing twice does nothing more.
    bool close();

    // Lowers the size limit, so that tests can reach it without writing gigabytes.
    void set_size_limit(uint32_t bytes) { m_size_limit = bytes; }
    void set_refresh_interval(uint32_t bytes) { m_refresh_bytes = bytes; }

  private:
    uint32_t write_whole_units(const uint8_t* data, int length, int unit);
    uint32_t refresh_interval() const;

    WAVInfo& m_header;
    std::wstring m_path;
    WAVStreamOpener m_opener;
    std::unique_ptr<WAVStream> m_stream;
    bool m_ok = true;
    bool m_header_valid = false;  // created by us, or read successfully for appending
    bool m_closed = false;
    bool m_close_result = false;
    uint32_t m_size_limit = kMaxFileSize;
    uint32_t m_refresh_bytes = 0;    // 0: a second of the header's rate
    uint32_t m_since_refresh = 0;    // data bytes written since the sizes on disk were brought up to date
    std::vector<uint8_t> m_partial;  // the start of a unit that the last block cut off
    int m_write_error = 0;           // kept when the stream goes at close
    bool m_created = false;          // the file is new, made by create()
};

}  // namespace audio
