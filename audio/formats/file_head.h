#pragma once
// The first bytes of a file, read once so that every reader can say from them whether the file may be
// one of its own before anyone opens it again (the play-chain probe). A reader's `recognises` answers
// false only when the head proves that the reader would refuse the file; where the head cannot tell
// (a header that runs past it), it answers true and the reader itself decides.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace os {
class File;
}

namespace audio {

struct FileHead {
    // Enough for every reader's search from the start: Ogg's first page lies within 64 KiB.
    static constexpr std::size_t kBytes = 128 * 1024;

    std::vector<uint8_t> bytes;  // the first kBytes of the file, or all of a shorter one
    int64_t file_size = 0;

    // Reads the head of an open file from its start and puts the position back at 0.
    static FileHead read(os::File& file);

    // The whole file is in the head.
    bool is_whole() const { return static_cast<int64_t>(bytes.size()) >= file_size; }
    bool has_at(std::size_t offset, std::string_view magic) const;
    bool contains(std::string_view magic) const;
};

}  // namespace audio
