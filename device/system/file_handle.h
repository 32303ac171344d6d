#pragma once
// Open files as the handheld kept them: regular files only, 64-bit sizes and positions, whole reads and
// writes, and growth that really reserves the space on the disk.
//
// Paths are the program's wide text; names that were not valid UTF-8 on the disk come back through
// `decode_file_name` and go out here byte for byte. A FIFO, a device or a folder is refused at open
// (opening a FIFO would otherwise block for ever). Descriptors are close-on-exec. Every call sets the
// calling thread's last error (system_error.h). A FileHandle is used by one thread at a time.
#include <cstdint>
#include <string>

namespace device {

enum class FileOpenMode {
    Read,           // must exist; position 0
    WriteTruncate,  // created or emptied
    Write,          // created or opened as it is; position 0 (callers seek to the end themselves)
    ReadWrite,      // created or opened as it is; position 0
};

class FileHandle {
  public:
    FileHandle() = default;
    ~FileHandle();
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;
    FileHandle(FileHandle&& other) noexcept;
    FileHandle& operator=(FileHandle&& other) noexcept;

    // False (and the handle stays closed) when the path is missing, is not a regular file, or may not
    // be opened so.
    bool open(const std::wstring& path, FileOpenMode mode);
    void close();
    bool is_open() const { return m_fd >= 0; }

    // Bytes moved; fewer than asked only at the end of the file (read) or on failure. -1 on failure
    // before anything moved. Interrupted calls are resumed.
    int64_t read(void* buffer, int64_t n);
    int64_t write(const void* data, int64_t n);

    enum class From { Start, Current, End };
    // The new position, or -1 when the position would be negative or the call failed.
    int64_t seek(int64_t offset, From from);
    int64_t position();
    int64_t size();
    // Ends the file at `length`. Growing reserves the blocks (posix_fallocate), so a full volume fails
    // here instead of at some later write into a sparse hole.
    bool resize(int64_t length);
    // Data and size to the disk.
    bool sync();

    int descriptor() const { return m_fd; }

    // What the open learned of the file (from its one look at it), for callers that need no fresher
    // answer: a copy takes its size and permission bits from here instead of asking again.
    struct Opened {
        int64_t size = 0;
        uint32_t mode = 0;    // the permission bits
        uint64_t device = 0;  // the file system it lies on
    };
    const Opened& opened() const { return m_opened; }

  private:
    int m_fd = -1;
    Opened m_opened;
};

}  // namespace device
