#pragma once
// A file of the disk as a reader and a writer (resource_streams.h).
//
// The path's macros are expanded first (path_macros.h). Modes:
//   0  read; the file must exist
//   1  write; created, or emptied when it exists
//   2  write; created, or opened and positioned at its end
//   other values (3 is used): read and write; created when missing, position 0
// A failed open records "can't open file"; from then on every operation answers 0 or false without
// touching the disk. Only regular files open (not folders, FIFOs or devices). Sizes and positions are
// 64-bit. Growing a file with `truncate` reserves the space, so a full volume fails there. Platform
// failures of reads, writes and seeks show in the results only, never in the error list.
// One thread uses a File at a time.
#include <cstdint>
#include <string>

#include "device/system/file_handle.h"
#include "foundation/nocopy.h"
#include "foundation/resource_streams.h"

namespace os {

class File : private liba::Nocopy, public liba::ResourceReaderWriterBase {
  public:
    File(const std::wstring& path, int mode);
    // Takes over the other's open file (one open handed on, as the play-chain probe does); the other is
    // left as a file that failed to open.
    File(File&& other);
    ~File() override;

    int read(void* buffer, int n) override;
    // The reader face's read, under the name some callers use.
    int stream_read(void* buffer, int n) { return read(buffer, n); }
    int write(const void* data, int n) override;
    // The new position minus the old one; 0 when a move fails or would go before the start.
    int64_t skip(int64_t distance) override;
    int64_t size() override;
    bool seek(int64_t position) override;
    int64_t position() override;
    // Sets the position, then ends the file there (dropping what follows, or growing it).
    bool truncate(int64_t position);
    // Data and size to the disk.
    void flush();
    // The system's error number (errno) of a failed open for writing, or of the first write or growth
    // that fell short (ENOSPC for a full disk); 0 while none did. For messages that say why.
    int write_error() const { return m_write_error; }

  private:
    void note_write_error();

    device::FileHandle m_handle;
    int m_write_error = 0;
};

}  // namespace os
