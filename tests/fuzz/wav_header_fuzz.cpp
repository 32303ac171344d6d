// Feeds arbitrary bytes to the WAV header model of every variant. Whatever the bytes, reading must not
// crash, divide by zero, overflow or allocate without bound, and an accepted header must describe data
// that lies inside the file.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "audio/formats/wav/memory_wav_stream.h"
#include "audio/formats/wav/wav_info.h"

namespace {

void require(bool condition) {
    if (!condition) {
        std::abort();
    }
}

template <class Info>
void check(const std::vector<uint8_t>& bytes) {
    audio::MemoryWAVStream stream(bytes);
    Info info;
    if (!info.read(stream)) {
        return;
    }
    require(info.block_align > 0);
    require(uint64_t(info.data_offset) + info.data_size <= bytes.size());
    require(info.data_size % info.block_align == 0);
    require(stream.position() == info.data_offset);
    // Rewriting the sizes stays inside the header and the data.
    audio::MemoryWAVStream copy(bytes);
    info.write_sizes(copy);
    require(copy.bytes().size() <= bytes.size() + 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<uint8_t> bytes(data, data + size);
    // Random bytes rarely start like a WAV file; give half of the inputs a valid start.
    if (size > 0 && data[0] % 2 == 0 && size >= 12) {
        const char head[] = "RIFF\0\0\0\0WAVE";
        for (int i = 0; i < 12; ++i) {
            if (i < 4 || i >= 8) {
                bytes[i] = static_cast<uint8_t>(head[i]);
            }
        }
        if (size >= 16 && data[0] % 4 == 0) {
            bytes[12] = 'f';
            bytes[13] = 'm';
            bytes[14] = 't';
            bytes[15] = ' ';
        }
    }
    check<audio::WAVInfoPCM>(bytes);
    check<audio::WAVInfoADPCM>(bytes);
    check<audio::WAVInfoGSM>(bytes);
    return 0;
}
