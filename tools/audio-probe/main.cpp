// audio-probe: what the play-chain factory makes of a file, for developers.
//
//   audio-probe FILE                  codec, channels, bits, rate, bit rate and duration, or why the
//                                     file was refused
//   audio-probe FILE --decode OUT.wav decodes it through its play chain into a 16-bit PCM WAV
//
// Exit status: 0 when the file was recognised (and decoded), 1 when it was refused or holds no sound to
// decode, 2 on bad usage or a failed write.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "audio/chains/codec_names.h"
#include "audio/chains/play_chains.h"
#include "audio/chains/record_chains.h"
#include "device/base/text_encoding.h"
#include "foundation/text_conversion.h"

namespace {

std::string narrow(const std::wstring& text) {
    return liba::to_ansi_string(text);
}

int usage() {
    std::fprintf(stderr, "usage: audio-probe FILE [--decode OUT.wav]\n");
    return 2;
}

// Why no chain took the file, as far as can be told from outside the readers.
std::string refusal(const std::string& path) {
    std::error_code error;
    if (!std::filesystem::exists(path, error)) {
        return "no such file";
    }
    if (!std::filesystem::is_regular_file(path, error)) {
        return "not a regular file";
    }
    if (std::filesystem::file_size(path, error) == 0) {
        return "the file is empty";
    }
    return "no reader recognised it (tried WAV PCM, WAV MS ADPCM, WAV GSM 06.10, Ogg Vorbis, Musepack, "
           "MP3; WMA needs a media player, which this platform does not have)";
}

int decode(audio::PlayChain& chain, const std::string& out) {
    auto writer =
        audio::create_record_chain(device::decode_file_name(out), audio::kCodecPCM, 0, 16, 0, 0, false);
    long long frames = 0;
    for (;;) {
        const audio::PCMData block = chain.get_provider()->get_data(4096);
        if (block.empty()) {
            break;
        }
        frames += block.frame_count();
        writer->get_consumer()->on_data(block);
    }
    const bool written = writer->finish();
    const int error = writer->get_file_writer()->write_error();
    if (!written) {
        std::fprintf(stderr, "audio-probe: could not write %s%s%s\n", out.c_str(), error != 0 ? ": " : "",
                     error != 0 ? std::strerror(error) : "");
        return 2;
    }
    if (frames == 0) {
        // No block reached the writer, so no file was made: saying "decoded" would be a lie.
        std::fprintf(stderr, "audio-probe: %s holds no sound to decode; %s was not written\n",
                     chain.get_title().empty() ? "the file" : narrow(chain.get_title()).c_str(), out.c_str());
        return 1;
    }
    std::printf("decoded:  %lld sample frames into %s\n", frames, out.c_str());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2 && !(argc == 4 && std::strcmp(argv[2], "--decode") == 0)) {
        return usage();
    }
    const std::string path = argv[1];
    auto chain = audio::probe_play_chain(device::decode_file_name(path));
    if (!chain) {
        std::printf("%s: refused: %s\n", path.c_str(), refusal(path).c_str());
        return 1;
    }
    audio::FileReader& reader = *chain->get_reader();
    std::printf("file:     %s\n", path.c_str());
    std::printf("title:    %s\n", narrow(chain->get_title()).c_str());
    std::printf("codec:    %s\n", narrow(chain->get_codec_name()).c_str());
    std::printf("channels: %d\n", reader.get_channels());
    std::printf("bits:     %d\n", reader.get_bits_per_sample());
    std::printf("rate:     %d Hz\n", reader.get_sample_rate());
    std::printf("bit rate: %d bit/s\n", reader.get_bitrate());
    std::printf("duration: %.3f s (%d units)\n", reader.get_length_seconds(), reader.get_length());
    return argc == 4 ? decode(*chain, argv[3]) : 0;
}
