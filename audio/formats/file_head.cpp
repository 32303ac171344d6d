/*
 * Copies a bounded stretch of a file's start, then answers byte-pattern questions from that copy
 * alone.
 */
#include "audio/formats/file_head.h"

#include <algorithm>
#include <cstring>

#include "foundation/file.h"

namespace audio {

FileHead FileHead::read(os::File& file) {
    FileHead head;
    head.file_size = std::max<int64_t>(file.size(), 0);
    head.bytes.resize(static_cast<std::size_t>(std::min<int64_t>(head.file_size, kBytes)));
    if (!file.seek(0)) {
        head.bytes.clear();
        return head;
    }
    const int got =
        head.bytes.empty() ? 0 : file.read(head.bytes.data(), static_cast<int>(head.bytes.size()));
    // A short read shrinks the head to what arrived; a negative count empties it.
    head.bytes.resize(static_cast<std::size_t>(std::max(got, 0)));
    file.seek(0);
    return head;
}

bool FileHead::has_at(std::size_t offset, std::string_view magic) const {
    // Checking `offset` first keeps the unsigned subtraction from wrapping: with 10 bytes, offset
    // 8 and a 4-byte magic, 4 <= 2 fails before any compare.
    return offset <= bytes.size() && magic.size() <= bytes.size() - offset &&
           std::memcmp(bytes.data() + offset, magic.data(), magic.size()) == 0;
}

bool FileHead::contains(std::string_view magic) const {
    return std::search(bytes.begin(), bytes.end(), magic.begin(), magic.end()) != bytes.end();
}

}  // namespace audio
