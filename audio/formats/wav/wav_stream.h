#pragma once
// The byte access that the WAV header model, readers and writers need: absolute seeks, reads and writes
// at the current position, and the file's size. In the program an `os::File` stands behind it; tests
// and the fuzz target use the memory stream, which can also fail writes on purpose.
//
// Positions and sizes are bytes from the start of the file. A RIFF file cannot pass 4 GiB, so 32 bits
// are enough; callers check the 32-bit limit before they grow a file.
#include <cstdint>

namespace audio {

class WAVStream {
  public:
    virtual ~WAVStream() = default;

    // False when the file did not open; every operation then does nothing.
    virtual bool is_open() const = 0;
    // Bytes read (fewer at the end of the file), 0 on failure.
    virtual int read(void* buffer, int n) = 0;
    // Bytes written; fewer than n means the write failed (disk full, I/O error).
    virtual int write(const void* data, int n) = 0;
    virtual bool seek(uint32_t position) = 0;
    virtual uint32_t position() = 0;
    virtual uint32_t size() = 0;
    // Ends the file at `position` (drops what follows); true on success.
    virtual bool truncate(uint32_t position) = 0;
    // The system's error number of the first write that fell short; 0 when none did or it is unknown.
    virtual int write_error() const { return 0; }
    // Removes the file from its folder (the stream stays usable until it goes); false when it cannot.
    virtual bool remove_file() { return false; }
};

}  // namespace audio
