// Feeds arbitrary bytes to the MP3 frame header parser, the MP3 reader and the libmad decoder stage:
// once as they are, and once cut into pieces each behind a valid frame header, so that recognition
// succeeds and the decoder meets damaged side information and main data. Whatever the bytes, nothing
// may crash, hang or read outside a buffer; delivered frames lie inside the file.
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "audio/codecs/mp3/decoder_mp3.h"
#include "audio/formats/mp3/file_reader_mp3.h"
#include "audio/formats/mp3/mp3_header.h"
#include "audio/pipeline/connect.h"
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
    static const std::string path = fuzz_support::make_file("mp3-fuzz", ".mp3");
    return path;
}

void play(const std::vector<uint8_t>& bytes) {
    FILE* out = std::fopen(file_path().c_str(), "wb");
    if (!out) {
        return;
    }
    if (!bytes.empty()) {
        std::fwrite(bytes.data(), 1, bytes.size(), out);
    }
    std::fclose(out);
    audio::FileReaderMP3 reader(device::decode_file_name(file_path()));
    if (!reader.is_open()) {
        return;
    }
    require(reader.get_length() == static_cast<int>(bytes.size()));
    audio::DecoderMP3 decoder;
    audio::connect<audio::MP3Data>(&reader, &decoder);
    for (int round = 0; round < 2; ++round) {
        for (int pulls = 0; pulls < 20000; ++pulls) {
            require(reader.get_position() <= reader.get_length());
            const audio::PCMData pcm = decoder.get_data(4096);
            if (pcm.empty()) {
                break;
            }
            require(pcm.frame_count() <= 4096);
            require(pcm.channels == reader.get_channels());
        }
        require(reader.is_finished());
        reader.set_position(reader.get_length() * 2 / 3);  // a seek, and the last third again
    }
    audio::connect<audio::MP3Data>(&reader, nullptr);
}

// Headers of several versions and layers to put in front of the pieces.
constexpr uint8_t kHeaders[][4] = {
    {0xFF, 0xFB, 0x90, 0x64}, {0xFF, 0xF3, 0x80, 0xC4}, {0xFF, 0xE3, 0x88, 0xC4},
    {0xFF, 0xFD, 0x94, 0x04}, {0xFF, 0xFF, 0x98, 0x00}, {0xFF, 0xFB, 0x50, 0x00},
};

std::vector<uint8_t> framed(const uint8_t* data, size_t size) {
    std::vector<uint8_t> out;
    if (size == 0) {
        return out;
    }
    const uint8_t* header = kHeaders[data[0] % (sizeof kHeaders / sizeof kHeaders[0])];
    const size_t length = static_cast<size_t>(audio::parse_mp3_header(header)->frame_length);
    constexpr int kFrames = 10;  // enough for the bit reservoir to reach back over several frames
    out.resize(kFrames * length, 0);
    // The input after its first byte, over and over (a short input is used again), behind each header.
    const uint8_t* body = data + 1;
    const size_t body_size = size - 1;
    size_t at = 0;
    for (int frame = 0; frame < kFrames; ++frame) {
        uint8_t* out_frame = out.data() + frame * length;
        std::memcpy(out_frame, header, 4);
        for (size_t filled = 4; filled < length && body_size > 0;) {
            const size_t n = std::min(length - filled, body_size - at);
            std::memcpy(out_frame + filled, body + at, n);
            filled += n;
            at = (at + n) % body_size;
        }
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    for (size_t i = 0; i + 4 <= size && i < 4096; ++i) {
        if (const auto header = audio::parse_mp3_header(data + i)) {
            require(header->frame_length >= 20 && header->frame_length <= 2881);
            require(header->channels == 1 || header->channels == 2);
        }
    }
    play(std::vector<uint8_t>(data, data + size));
    play(framed(data, size));
    return 0;
}
