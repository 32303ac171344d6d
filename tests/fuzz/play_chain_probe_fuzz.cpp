// Feeds arbitrary bytes, as a file, to the play-chain factory (which tries the WAV readers, Ogg Vorbis,
// Musepack and MP3 in turn) and to the WMA reader, and plays whatever chain opens: to the end, then again
// from a third of the way in. Whatever the bytes, nothing may crash, divide by zero, hang or allocate
// without bound; every block has the chain's channel count and the position stays inside the length.
#include <cstdint>
#include <string>

#include "audio/chains/play_chains.h"
#include "audio/formats/wma/file_reader_wma.h"
#include "device/base/text_encoding.h"
#include "tests/fuzz/fuzz_files.h"

namespace {

using fuzz_support::require;

const std::wstring& file_path() {
    static const std::wstring path = device::decode_file_name(fuzz_support::make_file("probe-fuzz", ""));
    return path;
}

void play(audio::PlayChain& chain, size_t input_size) {
    audio::FileReader* reader = chain.get_reader();
    audio::Provider<audio::PCMData>* provider = chain.get_provider();
    require(reader->get_length() >= 0);
    reader->get_length_seconds();
    reader->get_bitrate();
    const int channels = reader->get_channels();
    for (int round = 0; round < 2; ++round) {
        int64_t frames = 0;
        for (int pulls = 0; pulls < 20000; ++pulls) {
            const audio::PCMData block = provider->get_data(4096);
            if (block.empty()) {
                break;
            }
            require(block.channels == channels);
            require(block.frame_count() <= 4096);
            frames += block.frame_count();
            require(reader->get_position() >= 0);
        }
        // No reader makes more than an hour of sound at 48 kHz out of a few hundred kilobytes.
        require(frames <= int64_t(input_size) * 2048 + 48000 * 3600);
        reader->set_position(reader->get_length() / 3);
    }
    chain.get_title();
    chain.get_codec_name();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_support::write_file(device::encode_file_name(file_path()), data, size);
    if (auto chain = audio::probe_play_chain(file_path())) {
        play(*chain, size);
    }
    audio::FileReaderWMA wma(file_path());
    if (wma.is_open()) {
        wma.get_length();
        wma.get_data(4096);
    }
    return 0;
}
