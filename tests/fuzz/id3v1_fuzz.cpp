// Feeds arbitrary bytes, as a whole file and as the tag at the end of a file, to the ID3v1 reader, and
// writes the tag it read back into a copy: nothing may crash, every field keeps its width, and writing
// changes nothing but the last 128 bytes (or appends them).
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "audio/formats/mp3/id3v1_tag.h"
#include "device/base/text_encoding.h"
#include "tests/fuzz/fuzz_files.h"

namespace {

void require(bool condition) {
    if (!condition) {
        std::abort();
    }
}

// In the shared memory folder: rewriting a file of the disk with every input costs milliseconds.
const std::string& file_path() {
    static const std::string path = fuzz_support::make_file("id3-fuzz", ".mp3");
    return path;
}

void write_bytes(const std::vector<uint8_t>& bytes) {
    FILE* out = std::fopen(file_path().c_str(), "wb");
    if (out) {
        if (!bytes.empty()) {
            std::fwrite(bytes.data(), 1, bytes.size(), out);
        }
        std::fclose(out);
    }
}

std::vector<uint8_t> read_bytes() {
    return fuzz_support::read_file(file_path());
}

void check(const std::vector<uint8_t>& bytes) {
    write_bytes(bytes);
    const std::wstring path = device::decode_file_name(file_path());
    const audio::Id3v1Tag tag(path);
    require(tag.title.size() <= 30 && tag.artist.size() <= 30 && tag.album.size() <= 30);
    require(tag.year.size() <= 4 && tag.comment.size() <= 30);
    require(tag.track >= 0 && tag.track <= 255 && tag.genre >= 0 && tag.genre <= 255);
    require(tag.present == (bytes.size() >= 128 && std::memcmp(&bytes[bytes.size() - 128], "TAG", 3) == 0));
    require(tag.write(path));
    const std::vector<uint8_t> after = read_bytes();
    const size_t audio = tag.present ? bytes.size() - 128 : bytes.size();
    require(after.size() == audio + 128);
    require(audio == 0 || std::memcmp(after.data(), bytes.data(), audio) == 0);
    const audio::Id3v1Tag again(path);
    require(again.present && again.genre == tag.genre);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<uint8_t> bytes(data, data + size);
    check(bytes);
    // The same bytes as a tag behind a little audio.
    std::vector<uint8_t> tagged(200, 0x5A);
    tagged.insert(tagged.end(), {'T', 'A', 'G'});
    tagged.insert(tagged.end(), data, data + std::min<size_t>(size, 125));
    tagged.resize(200 + 128, 0);
    check(tagged);
    return 0;
}
