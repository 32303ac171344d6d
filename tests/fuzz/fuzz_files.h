#pragma once
// The file a fuzz target hands to a reader that opens paths: one per process and target, in the shared
// memory folder when there is one (no disk traffic between runs), rewritten with every input.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace fuzz_support {

inline void require(bool condition) {
    if (!condition) {
        std::abort();
    }
}

// Removes the files made below when the process ends normally.
struct FileCleanup {
    std::vector<std::string> paths;
    ~FileCleanup() {
        for (const auto& path : paths) {
            unlink(path.c_str());
        }
    }
};

// A fresh empty file named after the target (`suffix` ends the name, e.g. ".wav"); call it once per
// file (keep the result in a static).
inline std::string make_file(const char* name, const char* suffix) {
    static FileCleanup cleanup;
    const char* folder = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    std::string pattern = std::string(folder) + "/tlx-" + name + "-XXXXXX" + suffix;
    const int fd = mkstemps(pattern.data(), static_cast<int>(std::string(suffix).size()));
    if (fd >= 0) {
        close(fd);
        cleanup.paths.push_back(pattern);
    }
    return pattern;
}

inline void write_file(const std::string& path, const uint8_t* data, size_t size) {
    FILE* out = std::fopen(path.c_str(), "wb");
    if (!out) {
        std::abort();
    }
    if (size > 0) {
        std::fwrite(data, 1, size, out);
    }
    std::fclose(out);
}

inline std::vector<uint8_t> read_file(const std::string& path) {
    std::vector<uint8_t> bytes;
    FILE* in = std::fopen(path.c_str(), "rb");
    if (in) {
        uint8_t chunk[4096];
        size_t n = 0;
        while ((n = std::fread(chunk, 1, sizeof chunk, in)) > 0) {
            bytes.insert(bytes.end(), chunk, chunk + n);
        }
        std::fclose(in);
    }
    return bytes;
}

}  // namespace fuzz_support
