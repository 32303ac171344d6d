// MP3 decoding through the play chain (reader, libmad decoder stage) in multiples of real time, beside
// libmad alone (frames decoded and synthesised from memory, no sample conversion) and libmpg123 decoding
// the same file. Each is the best of several runs in this process, taken in turns (chain, libmad,
// libmpg123, chain, ...) so that a busy spell on the machine slows all three alike, and timed in processor
// time of this thread, which other processes do not add to. Run pinned on a Release build:
//   taskset -c 2 bench_mp3_decode [seconds of audio, default 60] [kbit/s, default 128] [runs, default 7]
// The stream is made by our own encoder from a two-tone stereo signal at 44100 Hz. Goal: the play chain
// within 5 % of libmad alone (a ratio of 0.95 or more).
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <mad.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <utility>

#include "audio/chains/play_chains.h"
#include "audio/codecs/mp3/encoder_mp3.h"
#include "audio/pipeline/connect.h"
#include "device/base/text_encoding.h"

#if TLX_HAVE_MPG123
#include <mpg123.h>
#endif

namespace {

constexpr int kRate = 44100;

class ByteSink : public audio::Consumer<audio::MP3Data> {
  public:
    void on_data(const audio::MP3Data& data) override {
        const int n = std::min(data.frame_length, data.buffer.length());
        bytes.insert(bytes.end(), data.buffer.data(), data.buffer.data() + n);
    }
    std::vector<uint8_t> bytes;
};

std::vector<uint8_t> make_stream(int seconds, int kbps) {
    audio::EncoderMP3 encoder(kbps * 1000);
    ByteSink sink;
    audio::connect<audio::MP3Data>(&encoder, &sink);
    std::vector<int16_t> block(4410 * 2);
    long long n = 0;
    for (int b = 0; b < seconds * 10; ++b) {
        for (size_t i = 0; i < block.size(); i += 2, ++n) {
            block[i] = static_cast<int16_t>(9000 * std::sin(2 * M_PI * 440.0 * n / kRate));
            block[i + 1] = static_cast<int16_t>(7000 * std::sin(2 * M_PI * 1234.5 * n / kRate));
        }
        encoder.on_data(
            audio::PCMData(SharedBuffer(static_cast<int>(block.size() * 2), block.data()), 2, 16, kRate));
    }
    encoder.finish();
    audio::connect<audio::MP3Data>(&encoder, nullptr);
    return sink.bytes;
}

// Seconds of processor time used by this thread (reading the file included, as the kernel's work counts).
double cpu_seconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + t.tv_nsec * 1e-9;
}

// Sample frames decoded through the play chain.
long long decode_chain(const std::string& path) {
    auto chain = audio::probe_play_chain(device::decode_file_name(path));
    if (!chain) {
        return -1;
    }
    long long frames = 0;
    for (;;) {
        const audio::PCMData block = chain->get_provider()->get_data(4096);
        if (block.empty()) {
            return frames;
        }
        frames += block.frame_count();
    }
}

// libmad by itself over the stream in memory: the decoding the play chain cannot avoid.
long long decode_mad_alone(const std::vector<uint8_t>& stream) {
    std::vector<uint8_t> padded = stream;
    padded.resize(stream.size() + MAD_BUFFER_GUARD, 0);
    mad_stream madstream;
    mad_frame frame;
    mad_synth synth;
    mad_stream_init(&madstream);
    mad_frame_init(&frame);
    mad_synth_init(&synth);
    mad_stream_buffer(&madstream, padded.data(), padded.size());
    long long frames = 0;
    for (;;) {
        if (mad_frame_decode(&frame, &madstream) == -1) {
            if (MAD_RECOVERABLE(madstream.error)) {
                continue;
            }
            break;
        }
        mad_synth_frame(&synth, &frame);
        frames += synth.pcm.length;
    }
    mad_synth_finish(&synth);
    mad_frame_finish(&frame);
    mad_stream_finish(&madstream);
    return frames;
}

long long decode_mpg123(const std::string& path) {
#if TLX_HAVE_MPG123
    mpg123_init();
    int error = 0;
    mpg123_handle* handle = mpg123_new(nullptr, &error);
    if (handle == nullptr || mpg123_open(handle, path.c_str()) != MPG123_OK) {
        return -1;
    }
    mpg123_param(handle, MPG123_ADD_FLAGS, MPG123_QUIET, 0.0);
    long long frames = 0;
    for (;;) {
        off_t number = 0;
        unsigned char* audio = nullptr;
        size_t bytes = 0;
        const int rc = mpg123_decode_frame(handle, &number, &audio, &bytes);
        if (rc == MPG123_NEW_FORMAT) {
            continue;
        }
        if (rc != MPG123_OK) {
            break;
        }
        frames += static_cast<long long>(bytes / 4);
    }
    mpg123_close(handle);
    mpg123_delete(handle);
    return frames;
#else
    (void)path;
    return -1;
#endif
}

}  // namespace

int main(int argc, char** argv) {
    const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 60;
    const int kbps = argc > 2 ? std::atoi(argv[2]) : 128;
    const int runs = argc > 3 ? std::max(1, std::atoi(argv[3])) : 7;
    const std::vector<uint8_t> stream = make_stream(seconds, kbps);
    const std::string path = "/tmp/tlx-bench-mp3-decode-" + std::to_string(getpid()) + ".mp3";
    FILE* out = std::fopen(path.c_str(), "wb");
    if (!out) {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        return 1;
    }
    std::fwrite(stream.data(), 1, stream.size(), out);
    std::fclose(out);
    std::printf("stream: %d s stereo %d Hz at %d kbit/s, %zu bytes\n", seconds, kRate, kbps, stream.size());

    // Best of `runs` each, in turns: other work on the machine only ever slows a run down.
    struct Measured {
        explicit Measured(std::function<long long()> how) : decode(std::move(how)) {}
        std::function<long long()> decode;
        long long frames = 0;
        double best = 0;             // multiples of real time
        std::vector<double> speeds;  // per round
    };
    Measured measured[] = {Measured([&] { return decode_chain(path); }),
                           Measured([&] { return decode_mad_alone(stream); }),
                           Measured([&] { return decode_mpg123(path); })};
    for (int i = 0; i < runs; ++i) {
        for (Measured& m : measured) {
            const double start = cpu_seconds();
            m.frames = m.decode();
            const double used = cpu_seconds() - start;
            m.speeds.push_back(m.frames / double(kRate) / used);
            m.best = std::max(m.best, m.speeds.back());
        }
    }
    // The chain against libmad in the same round, the rounds' middle value: a slow swing of the machine's
    // speed (other work, the processor's clock) moves both runs of a round alike.
    std::vector<double> round_ratios;
    for (int i = 0; i < runs; ++i) {
        round_ratios.push_back(measured[0].speeds[static_cast<size_t>(i)] /
                               measured[1].speeds[static_cast<size_t>(i)]);
    }
    std::sort(round_ratios.begin(), round_ratios.end());
    const double median_ratio = round_ratios[round_ratios.size() / 2];
    const long long ours = measured[0].frames;
    const long long alone = measured[1].frames;
    const long long reference = measured[2].frames;
    const double ours_speed = measured[0].best;
    const double mad_speed = measured[1].best;
    const double reference_speed = measured[2].best;
    std::printf("play chain (libmad): %lld frames, %.1f x real time (best of %d)\n", ours, ours_speed, runs);
    std::printf("libmad alone:        %lld frames, %.1f x real time\n", alone, mad_speed);
    std::printf("ratio (play chain / libmad alone): %.3f of the best runs, %.3f per round (median)\n",
                ours_speed / mad_speed, median_ratio);
    if (reference < 0) {
        std::printf("libmpg123: not part of this build\n");
    } else {
        std::printf("libmpg123:           %lld frames, %.1f x real time\n", reference, reference_speed);
        std::printf("ratio (play chain / libmpg123): %.2f\n", ours_speed / reference_speed);
    }
    std::remove(path.c_str());
    return 0;
}
