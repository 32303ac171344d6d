// Developer tool: encodes a PCM WAV file into MP3 through the MP3 end of a record chain (the encoder stage
// pushing into the MP3 file writer), for tests, benchmarks and listening.
//
//   mp3-encode [-b kbit/s] input.wav output.mp3
//
// The bit rate defaults to 64 kbit/s, the WAV-to-MP3 conversion's rate. 8- and 16-bit PCM, one or two
// channels, read piece by piece through the program's WAV reader; the engine derives the MPEG rate and
// version from the input rate and the bit rate.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "audio/codecs/mp3/encoder_mp3.h"
#include "audio/formats/mp3/file_writer_mp3.h"
#include "audio/formats/wav/file_reader_wav.h"
#include "audio/pipeline/connect.h"
#include "device/base/text_encoding.h"

namespace {

// Why the input did not open as a PCM WAV file.
std::string refusal(const char* path) {
    FILE* in = std::fopen(path, "rb");
    if (in == nullptr) {
        return std::strerror(errno);
    }
    char head[12] = {};
    const size_t got = std::fread(head, 1, sizeof head, in);
    std::fclose(in);
    if (got < 12 || std::memcmp(head, "RIFF", 4) != 0 || std::memcmp(head + 8, "WAVE", 4) != 0) {
        return "not a RIFF/WAVE file";
    }
    return "not 8- or 16-bit PCM of 1 or 2 channels, or no data chunk";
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
    // The input is read block by block, as the recorder would push it: a long file never sits in memory.
    audio::FileReaderWAVPCM reader(device::decode_file_name(argv[arg]));
    if (!reader.is_open()) {
        std::fprintf(stderr, "mp3-encode: %s: %s\n", argv[arg], refusal(argv[arg]).c_str());
        return 1;
    }
    const int channels = reader.get_channels();
    const int bits = reader.get_bits_per_sample();
    const int rate = reader.get_sample_rate();
    const std::string out(argv[arg + 1]);
    audio::FileWriterMP3 writer(device::decode_file_name(out), false);
    audio::EncoderMP3 encoder(kbps * 1000);
    audio::connect<audio::MP3Data>(&encoder, &writer);
    for (;;) {
        const audio::PCMData block = reader.get_data(4096);
        if (block.empty()) {
            break;
        }
        encoder.on_data(block);
        if (!encoder.has_engine()) {
            std::fprintf(stderr, "mp3-encode: no MP3 format for %d Hz at %d kbit/s\n", rate, kbps);
            audio::connect<audio::MP3Data>(&encoder, nullptr);
            writer.close();
            return 1;
        }
    }
    encoder.finish();
    audio::connect<audio::MP3Data>(&encoder, nullptr);
    if (!writer.close()) {
        const int error = writer.write_error();
        std::fprintf(stderr, "mp3-encode: writing %s failed%s%s\n", out.c_str(), error != 0 ? ": " : "",
                     error != 0 ? std::strerror(error) : "");
        return 1;
    }
    std::printf("%s: %d Hz, %d channel(s), %d bit -> %s at %d kbit/s, %d bytes\n", argv[arg], rate, channels,
                bits, out.c_str(), kbps, writer.get_length());
    return 0;
}
