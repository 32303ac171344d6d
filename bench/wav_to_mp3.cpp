// Speed of the WAV-to-MP3 conversion in multiples of real time: the conversion worker's pipeline (the play
// chain of a 44.1 kHz stereo 16-bit WAV file, the MP3 encoder at 64 kbit/s, the MP3 file writer) pushed
// 5000 units at a time, as the worker does. Goal: above 100x. Run on a Release build:
//   bench_wav_to_mp3 [seconds of audio, default 60] [runs, default 5]
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "audio/codecs/mp3/encoder_mp3.h"
#include "audio/formats/mp3/file_writer_mp3.h"
#include "audio/pipeline/connect.h"
#include "device/base/text_encoding.h"
#include "document/chains/create_play_chain.h"

namespace {

// Builds the whole signal in memory, then writes a 44-byte header by hand and the samples after
// it. The integers go out in the machine's own byte order, which is what RIFF needs on a
// little-endian machine.
void write_wav(const std::string& path, int seconds) {
    const int rate = 44100, channels = 2;
    const uint32_t frames = static_cast<uint32_t>(rate) * static_cast<uint32_t>(seconds);
    std::vector<int16_t> pcm(static_cast<size_t>(frames) * channels);
    uint32_t noise = 1;
    for (size_t i = 0; i < pcm.size(); ++i) {
        // A linear congruential generator that relies on unsigned wrap-around. The seed is fixed,
        // so every run of the program converts the same signal.
        noise = noise * 1664525u + 1013904223u;
        const double t = double(i / channels) / rate;
        // The shift keeps the top 10 bits, 0 to 1023, so the noise lies between -512 and 511. With
        // the sines the peak is about 9512, well inside int16_t. Dividing i by the channel count
        // gives both samples of a frame the same time.
        pcm[i] = static_cast<int16_t>(6000 * std::sin(2 * M_PI * 220 * t) +
                                      3000 * std::sin(2 * M_PI * 3100 * t) + int(noise >> 22) - 512);
    }
    const auto put32 = [](std::ofstream& f, uint32_t v) { f.write(reinterpret_cast<const char*>(&v), 4); };
    const auto put16 = [](std::ofstream& f, uint16_t v) { f.write(reinterpret_cast<const char*>(&v), 2); };
    std::ofstream f(path, std::ios::binary);
    const uint32_t data = static_cast<uint32_t>(pcm.size() * 2);
    f.write("RIFF", 4);
    // The RIFF size leaves out its own 8 bytes: 4 for WAVE, 24 for the fmt chunk and 8 for the
    // data chunk's header make 36.
    put32(f, 36 + data);
    f.write("WAVEfmt ", 8);
    put32(f, 16);
    put16(f, 1);
    put16(f, channels);
    put32(f, rate);
    // Bytes per second, 44100 * 2 * 2 = 176400. The next field is the size of one frame, 4 bytes.
    put32(f, rate * channels * 2);
    put16(f, channels * 2);
    put16(f, 16);
    f.write("data", 4);
    put32(f, data);
    f.write(reinterpret_cast<const char*>(pcm.data()), data);
}

double convert_once(const std::wstring& source, const std::wstring& target) {
    // Started before the chain is built, so opening the source counts as part of the conversion.
    const auto start = std::chrono::steady_clock::now();
    auto chain = create_play_chain(source, nullptr);
    if (!chain || chain->get_reader() == nullptr) {
        std::fprintf(stderr, "the source does not open\n");
        std::exit(1);
    }
    audio::EncoderMP3 encoder(64000);
    audio::FileWriterMP3 writer(target, false);
    audio::connect<audio::PCMData>(chain->get_provider(), &encoder);
    audio::connect<audio::MP3Data>(&encoder, &writer);
    audio::FileReader& reader = *chain->get_reader();
    // A writer that fails ends the loop early instead of letting the rest of the source be encoded
    // for nothing.
    while (!reader.is_finished() && writer.is_ok()) {
        reader.push_units(5000);
    }
    // Finish while the writer is still connected, so that what the encoder hands out at the end
    // reaches the file. Only then is the link cut and the file closed.
    encoder.finish();
    audio::connect<audio::MP3Data>(&encoder, nullptr);
    writer.close();
    // The encoder is declared after the chain and so is destroyed before it. The link is cut here
    // so the provider is not left pointing at a dead encoder.
    audio::connect<audio::PCMData>(chain->get_provider(), nullptr);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
    // atoi gives 0 for text that is no number, and the lower bound turns that into one second. The
    // run count below is treated the same way.
    const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 60;
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "tlx-bench-wav-to-mp3";
    std::filesystem::create_directories(folder);
    const std::string source = (folder / "source.wav").string();
    write_wav(source, seconds);
    double best = 1e9;
    for (int r = 0; r < runs; ++r) {
        const std::string target = (folder / ("target" + std::to_string(r) + ".mp3")).string();
        // The fastest run counts, since other work on the machine can only make a run slower. The
        // start value of 1e9 gives way to the first result.
        best =
            std::min(best, convert_once(device::decode_file_name(source), device::decode_file_name(target)));
        std::filesystem::remove(target);
    }
    std::filesystem::remove_all(folder);
    std::printf(
        "WAV to MP3 at 64 kbit/s, %d s of 44.1 kHz stereo: best of %d runs %.3f s, %.0fx real time "
        "(goal: above 100x)\n",
        seconds, runs, best, seconds / best);
    return 0;
}
