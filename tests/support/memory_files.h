#pragma once
// Files in memory for the WAV writers: an opener that hands out streams over named byte vectors, can
// refuse to open, and can make every opened stream run out of room after a number of bytes (a full
// disk).
#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "audio/formats/wav/memory_wav_stream.h"
#include "audio/formats/wav/wav_file_output.h"

namespace testing_support {

struct MemoryFiles {
    std::map<std::wstring, std::shared_ptr<std::vector<uint8_t>>> files;
    bool refuse_open = false;
    uint64_t write_budget = std::numeric_limits<uint64_t>::max();

    audio::WAVStreamOpener opener() {
        return
            [this](const std::wstring& path, audio::WAVOpenMode mode) -> std::unique_ptr<audio::WAVStream> {
                if (refuse_open) {
                    return nullptr;
                }
                auto& storage = files[path];
                if (!storage) {
                    storage = std::make_shared<std::vector<uint8_t>>();
                }
                if (mode == audio::WAVOpenMode::Create) {
                    storage->clear();
                }
                auto stream = std::make_unique<audio::MemoryWAVStream>(storage);
                stream->set_write_budget(write_budget);
                return stream;
            };
    }
    bool exists(const std::wstring& path) const { return files.count(path) != 0; }
    std::vector<uint8_t> bytes(const std::wstring& path) const {
        auto it = files.find(path);
        return it == files.end() ? std::vector<uint8_t>() : *it->second;
    }
};

}  // namespace testing_support
