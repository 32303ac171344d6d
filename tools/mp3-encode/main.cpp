// Developer tool: encodes a PCM WAV file into MP3 through the MP3 end of a record chain (the encoder stage
// pushing into the MP3 file writer), for tests, benchmarks and listening.
//
//   mp3-encode [-b kbit/s] input.wav output.mp3
//
// The bit rate defaults to 64 kbit/s, the WAV-to-MP3 conversion's rate. 8- and 16-bit PCM, one or two
// channels; the engine derives the MPEG rate and version from the input rate and the bit rate.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "audio/codecs/mp3/encoder_mp3.h"
#include "audio/formats/mp3/file_writer_mp3.h"
#include "audio/pipeline/connect.h"

namespace {

struct WavPcm {
    int channels = 0;
    int bits = 0;
    int rate = 0;
    std::vector<uint8_t> data;
};

uint32_t le32(const uint8_t* p) {
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
uint16_t le16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

// Reads the "fmt " and "data" chunks of a RIFF/WAVE file; a data size past the end is cut to the file.
bool read_wav(const char* path, WavPcm* wav, std::string* error) {
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (file.size() < 12 || std::memcmp(file.data(), "RIFF", 4) != 0 ||
        std::memcmp(file.data() + 8, "WAVE", 4) != 0) {
        *error = "not a RIFF/WAVE file";
        return false;
    }
    bool have_format = false;
    size_t at = 12;
    while (at + 8 <= file.size()) {
        const uint8_t* chunk = file.data() + at;
        const size_t size = le32(chunk + 4);
        const size_t body = at + 8;
        const size_t available = std::min(size, file.size() - body);
        if (std::memcmp(chunk, "fmt ", 4) == 0 && available >= 16) {
            if (le16(chunk + 8) != 1) {
                *error = "not PCM (format tag " + std::to_string(le16(chunk + 8)) + ")";
                return false;
            }
            wav->channels = le16(chunk + 10);
            wav->rate = static_cast<int>(le32(chunk + 12));
            wav->bits = le16(chunk + 22);
            have_format = true;
        } else if (std::memcmp(chunk, "data", 4) == 0 && have_format) {
            wav->data.assign(file.begin() + static_cast<std::ptrdiff_t>(body),
                             file.begin() + static_cast<std::ptrdiff_t>(body + available));
            return true;
        }
        at = body + size + (size & 1);
    }
    *error = have_format ? "no data chunk" : "no fmt chunk";
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    int kbps = 64;
    int arg = 1;
    if (arg + 1 < argc && std::strcmp(argv[arg], "-b") == 0) {
        kbps = std::atoi(argv[arg + 1]);
        arg += 2;
    }
    if (argc - arg != 2) {
        std::fprintf(stderr, "usage: mp3-encode [-b kbit/s] input.wav output.mp3\n");
        return 2;
    }
    WavPcm wav;
    std::string error;
    if (!read_wav(argv[arg], &wav, &error)) {
        std::fprintf(stderr, "mp3-encode: %s: %s\n", argv[arg], error.c_str());
        return 1;
    }
    if ((wav.bits != 8 && wav.bits != 16) || wav.channels < 1 || wav.channels > 2) {
        std::fprintf(stderr,
                     "mp3-encode: %d-bit %d-channel PCM is not supported (8 or 16 bits, 1 or 2 channels)\n",
                     wav.bits, wav.channels);
        return 1;
    }
    const std::string out(argv[arg + 1]);
    audio::FileWriterMP3 writer(std::wstring(out.begin(), out.end()), false);
    audio::EncoderMP3 encoder(kbps * 1000);
    audio::connect<audio::MP3Data>(&encoder, &writer);
    const int block_align = wav.channels * wav.bits / 8;
    const int block_bytes = 4096 * block_align;  // pushed in pieces, as the recorder does
    for (size_t at = 0; at < wav.data.size(); at += static_cast<size_t>(block_bytes)) {
        const int n =
            static_cast<int>(std::min<size_t>(static_cast<size_t>(block_bytes), wav.data.size() - at));
        encoder.on_data(audio::PCMData(SharedBuffer::create_copy(n, wav.data.data() + at), wav.channels,
                                       wav.bits, wav.rate));
        if (!encoder.has_engine()) {
            std::fprintf(stderr, "mp3-encode: no MP3 format for %d Hz at %d kbit/s\n", wav.rate, kbps);
            return 1;
        }
    }
    encoder.finish();
    audio::connect<audio::MP3Data>(&encoder, nullptr);
    if (!writer.close()) {
        std::fprintf(stderr, "mp3-encode: writing %s failed\n", out.c_str());
        return 1;
    }
    std::printf("%s: %d Hz, %d channel(s), %d bit -> %s at %d kbit/s, %d bytes\n", argv[arg], wav.rate,
                wav.channels, wav.bits, out.c_str(), kbps, writer.get_length());
    return 0;
}
