#include "audio/formats/wav/file_wav_stream.h"

#include <algorithm>

#include "audio/formats/wav/wav_file_output.h"
#include "foundation/file_info.h"

namespace audio {

namespace {

uint32_t clamp32(int64_t v) {
    return static_cast<uint32_t>(std::clamp<int64_t>(v, 0, 0xFFFFFFFF));
}

}  // namespace

uint32_t FileWAVStream::position() {
    return clamp32(m_file.position());
}

uint32_t FileWAVStream::size() {
    return clamp32(m_file.size());
}

bool FileWAVStream::remove_file() {
    return !m_path.empty() && FileInfo(m_path).remove();
}

WAVStreamOpener file_stream_opener() {
    return [](const std::wstring& path, WAVOpenMode mode) -> std::unique_ptr<WAVStream> {
        if (mode == WAVOpenMode::ReadWrite) {
            // Read-write opening creates a missing file; appending to a file that is not there must
            // fail without leaving an empty one behind.
            if (!FileWAVStream(path, 0).is_open()) {
                return nullptr;
            }
            return std::make_unique<FileWAVStream>(path, 3);
        }
        return std::make_unique<FileWAVStream>(path, 1);
    };
}

}  // namespace audio
