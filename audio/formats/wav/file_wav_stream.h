#pragma once
// A WAVStream over a file of the disk (os::File), and the opener the WAV writers use by default.
// Files beyond 4 GiB show as 4 GiB long: a RIFF file cannot address more.
#include <string>
#include <utility>

#include "audio/formats/wav/wav_stream.h"
#include "foundation/file.h"

namespace audio {

class FileWAVStream : public WAVStream {
  public:
    // `mode` as os::File: 0 read, 1 create or truncate, 3 read and write.
    FileWAVStream(const std::wstring& path, int mode) : m_path(path), m_file(path, mode) {}
    // Over a file opened already (for reading; such a stream cannot remove its file).
    explicit FileWAVStream(os::File file) : m_file(std::move(file)) {}

    bool is_open() const override { return !m_file.has_error(); }
    int read(void* buffer, int n) override { return m_file.read(buffer, n); }
    int write(const void* data, int n) override { return m_file.write(data, n); }
    bool seek(uint32_t position) override { return m_file.seek(position); }
    uint32_t position() override;
    uint32_t size() override;
    bool truncate(uint32_t position) override { return m_file.truncate(position); }
    int write_error() const override { return m_file.write_error(); }
    bool remove_file() override;

  private:
    std::wstring m_path;
    os::File m_file;
};

}  // namespace audio
