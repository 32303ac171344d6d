// How long a skin load's pattern of zip look-ups takes: one `find` and one whole read per entry, in
// archive order and in reverse, for archives of 30, 300 and 3000 stored entries. Prints milliseconds.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "device/base/text_encoding.h"
#include "foundation/zip_file.h"

namespace {

// Builds a zip local file header: 30 fixed bytes and then the name. Method 0 means stored, so both
// size fields hold the same number. Time and checksum stay zero, and no central directory is ever
// written after the entries.
std::string header(const std::string& name, uint32_t size) {
    std::string h = "PK\x03\x04";
    auto put = [&](uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) {
            // Low byte first, as zip wants: 2000 in four bytes becomes D0 07 00 00.
            h += static_cast<char>((v >> (8 * i)) & 0xFF);
        }
    };
    put(10, 2), put(0, 2), put(0, 2), put(0, 4), put(0, 4), put(size, 4), put(size, 4);
    put(static_cast<uint32_t>(name.size()), 2), put(0, 2);
    return h + name;
}

// Opens the archive anew for each call and inside the timing, so the reversed run does not profit
// from a position the forward run reached.
double run(const std::string& path, const std::vector<std::wstring>& names) {
    const auto start = std::chrono::steady_clock::now();
    liba::ZipFile archive(device::decode_file_name(path));
    std::string buffer;
    for (const auto& name : names) {
        if (!archive.find(name)) {
            std::fprintf(stderr, "missing entry\n");
        }
        // The buffer is shared by all entries; with equal sizes it is allocated only for the
        // first.
        buffer.resize(static_cast<size_t>(archive.size()));
        archive.read(buffer.data(), static_cast<int>(buffer.size()));
    }
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main() {
    char pattern[] = "/tmp/tlx-zip-bench-XXXXXX";
    const int fd = mkstemp(pattern);
    if (fd < 0) {
        return 1;
    }
    // mkstemp has put the real name into pattern and created the file. Only the name is needed
    // from here on.
    close(fd);
    for (int count : {30, 300, 3000}) {
        std::string bytes;
        std::vector<std::wstring> names;
        for (int i = 0; i < count; ++i) {
            const std::string name = "pics/picture" + std::to_string(i) + ".png";
            bytes += header(name, 2000) + std::string(2000, static_cast<char>(i));
            names.push_back(device::decode_ansi(name));
        }
        // This mode truncates, so each archive replaces the one of the previous count at the same
        // path.
        FILE* out = std::fopen(pattern, "wb");
        std::fwrite(bytes.data(), 1, bytes.size(), out);
        std::fclose(out);
        const double forward = run(pattern, names);
        std::vector<std::wstring> reversed(names.rbegin(), names.rend());
        const double backward = run(pattern, reversed);
        std::printf("%5d entries: in order %8.2f ms, reversed %8.2f ms\n", count, forward, backward);
    }
    unlink(pattern);
    return 0;
}
