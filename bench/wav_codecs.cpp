// Speed of the WAV codecs, in multiples of real time: MS ADPCM and GSM 06.10 encoding and decoding of a
// generated signal, and PCM WAV writing and reading through the WAV writer and reader and a file on disk.
// Run on a Release build: bench_wav_codecs [seconds of audio, default 60].
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <filesystem>

#include "audio/codecs/gsm/gsm_codec.h"
#include "audio/codecs/msadpcm/ms_adpcm.h"
#include "audio/formats/wav/file_reader_wav.h"
#include "audio/formats/wav/file_writer_wav_pcm.h"

namespace {

using Clock = std::chrono::steady_clock;

// The samples are 16-bit, low byte first, with the channels of a frame side by side. Channel 0
// carries 440 Hz, channel 1 carries 550 Hz, and both carry 2900 Hz. The two amplitudes add up to
// at most 17000, so the cast to int16_t cannot overflow.
std::vector<uint8_t> signal_bytes(int frames, int channels, int rate) {
    std::vector<uint8_t> out(static_cast<size_t>(frames) * channels * 2);
    for (int i = 0; i < frames; ++i) {
        for (int ch = 0; ch < channels; ++ch) {
            const double t = static_cast<double>(i) / rate;
            const auto v = static_cast<int16_t>(12000 * std::sin(2 * 3.14159265 * (440 + 110 * ch) * t) +
                                                5000 * std::sin(2 * 3.14159265 * 2900 * t));
            // Byte offset of the sample: frame 3, channel 1 of a stereo signal lies at (3 * 2 + 1)
            // * 2 = 14.
            const size_t at = (static_cast<size_t>(i) * channels + ch) * 2;
            out[at] = static_cast<uint8_t>(v & 0xFF);
            // The value goes through uint16_t before the shift, so a negative sample gives its
            // two's complement bytes: -2 becomes FE FF.
            out[at + 1] = static_cast<uint8_t>((static_cast<uint16_t>(v) >> 8) & 0xFF);
        }
    }
    return out;
}

// The callers take the elapsed time as an argument, so the printing here is outside the
// measurement. 60 s of audio handled in 0.5 s prints as 120.0 x.
void report(const char* what, double audio_seconds, Clock::duration elapsed) {
    const double s = std::chrono::duration<double>(elapsed).count();
    std::printf("%-40s %10.1f x real time (%.3f s for %.0f s of audio)\n", what, audio_seconds / s, s,
                audio_seconds);
}

void bench_adpcm(int rate, int channels, double seconds) {
    const auto g = audio::msadpcm::encoder_geometry(rate, channels);
    // Only whole blocks are coded, so the fraction is cut off here and the signal is generated to
    // fit exactly.
    const int blocks = static_cast<int>(seconds * rate / g.samples_per_block);
    const auto pcm = signal_bytes(blocks * g.samples_per_block, channels, rate);
    // Allocated and zeroed before the timer starts, so the loop measures the encoder and not the
    // first touch of this memory.
    std::vector<uint8_t> coded(static_cast<size_t>(blocks) * g.block_align);
    const size_t pcm_block = static_cast<size_t>(g.samples_per_block) * channels * 2;
    auto start = Clock::now();
    for (int b = 0; b < blocks; ++b) {
        audio::msadpcm::encode_block(pcm.data() + b * pcm_block, channels, g.block_align,
                                     coded.data() + static_cast<size_t>(b) * g.block_align);
    }
    // Worked out from the blocks really coded, not from the requested seconds, or the cut-off
    // remainder would be counted as speed.
    const double audio_seconds = static_cast<double>(blocks) * g.samples_per_block / rate;
    const std::string label = "MS ADPCM " + std::to_string(rate) + " Hz " + std::to_string(channels) + " ch";
    report((label + " encode").c_str(), audio_seconds, Clock::now() - start);
    std::vector<uint8_t> out(pcm.size());
    // The timer is restarted after the output buffer exists. The decoder reads what the loop above
    // wrote, so the encoding has to come first.
    start = Clock::now();
    for (int b = 0; b < blocks; ++b) {
        audio::msadpcm::decode_block(coded.data() + static_cast<size_t>(b) * g.block_align, channels,
                                     g.block_align, out.data() + b * pcm_block);
    }
    report((label + " decode").c_str(), audio_seconds, Clock::now() - start);
}

void bench_gsm(double seconds) {
    // A block is 320 samples, 640 bytes of PCM, and is coded into 65 bytes. At 8000 Hz that is 25
    // blocks a second, so 60 s gives 1500 blocks.
    const int blocks = static_cast<int>(seconds * 8000 / 320);
    const auto pcm = signal_bytes(blocks * 320, 1, 8000);
    std::vector<uint8_t> coded(static_cast<size_t>(blocks) * 65);
    audio::GSMCodec encoder;
    auto start = Clock::now();
    for (int b = 0; b < blocks; ++b) {
        encoder.encode_block(pcm.data() + b * 640, coded.data() + b * 65);
    }
    const double audio_seconds = blocks * 320 / 8000.0;
    report("GSM 06.10 encode", audio_seconds, Clock::now() - start);
    // A second codec object, so decoding does not start from whatever state encoding left in the
    // first.
    audio::GSMCodec decoder;
    std::vector<uint8_t> out(pcm.size());
    start = Clock::now();
    for (int b = 0; b < blocks; ++b) {
        decoder.decode_block(coded.data() + b * 65, out.data() + b * 640);
    }
    report("GSM 06.10 decode", audio_seconds, Clock::now() - start);
}

// Writes `seconds` of 44.1 kHz stereo through the PCM writer in recorder-sized blocks (5000 frames), then
// reads the file back through the PCM reader in player-sized pulls (16384 frames).
void bench_pcm_file(double seconds) {
    const int rate = 44100;
    const int block_frames = 5000;
    // For 60 s this is 529.2 cut to 529 blocks, so the speed is worked out for 529 * 5000 / 44100
    // = 59.98 s.
    const int blocks = static_cast<int>(seconds * rate / block_frames);
    // One block of 5000 frames, 20000 bytes, is generated once and written again and again, so the
    // length of the run does not change the memory needed for the signal.
    const auto pcm = signal_bytes(block_frames, 2, rate);
    const auto path = std::filesystem::temp_directory_path() / "bench_wav_codecs.wav";
    const double audio_seconds = static_cast<double>(blocks) * block_frames / rate;
    auto start = Clock::now();
    {
        // The inner scope destroys the writer before the time is taken and before the reader opens
        // the same path.
        audio::FileWriterWAVPCM writer(path.wstring(), false);
        for (int b = 0; b < blocks; ++b) {
            // The buffer is made anew for each block inside the timed loop, so its cost is part of
            // the write figure.
            writer.on_data(audio::PCMData(SharedBuffer::create_copy(static_cast<int>(pcm.size()), pcm.data()),
                                          2, 16, rate));
        }
        if (!writer.close()) {
            std::printf("PCM write failed\n");
        }
    }
    report("PCM WAV write 44100 Hz 2 ch", audio_seconds, Clock::now() - start);
    start = Clock::now();
    size_t bytes = 0;
    {
        audio::FileReaderWAVPCM reader(path.wstring());
        for (;;) {
            const audio::PCMData block = reader.get_data(16384);
            // An empty block is the only way out of the loop and marks the end of the data.
            if (block.buffer.length() == 0) {
                break;
            }
            bytes += static_cast<size_t>(block.buffer.length());
        }
    }
    report("PCM WAV read 44100 Hz 2 ch", audio_seconds, Clock::now() - start);
    // Millions of bytes, as a check that the whole file came back: 529 blocks of 20000 bytes print
    // as 10.6 MB.
    const double mb = bytes / 1e6;
    std::printf("%-40s %10.1f MB\n", "  (data read)", mb);
    // The reader is gone by now, since its scope has ended, so the file is no longer in use by it.
    std::filesystem::remove(path);
}

}  // namespace

int main(int argc, char** argv) {
    const double seconds = argc > 1 ? std::atof(argv[1]) : 60.0;
    bench_adpcm(8000, 1, seconds);
    bench_adpcm(22050, 1, seconds);
    bench_adpcm(44100, 2, seconds);
    bench_gsm(seconds);
    bench_pcm_file(seconds);
    return 0;
}
