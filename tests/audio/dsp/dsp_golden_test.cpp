// The exact output of the playback DSP stages, alone and chained as the document chains them, over
// signals that reach every path (quiet and loud, clipped, long half-waves, silences, 8-bit, mono),
// pulled in several block sizes and pushed. The figures are a hash of every output byte made by the
// stages before their inner loops were rewritten for speed: any change to a single sample shows.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "audio/dsp/equalizer_pcm.h"
#include "audio/dsp/fast_play.h"
#include "audio/dsp/level_filter.h"
#include "audio/dsp/speed_stages.h"
#include "audio/dsp/stretch_filter.h"
#include "audio/pipeline/null_processor.h"
#include "tests/audio/audio_test_support.h"
#include "tests/audio/dsp/dsp_signals.h"

namespace {

using audio::PCMData;

struct Signal {
    std::vector<int> samples;  // interleaved, centred on 0
    int channels = 2;
    int bits = 16;
    int rate = 44100;
};

// A small linear congruential generator: the same noise on every library.
class Noise {
  public:
    double next() {  // in [-1, 1)
        m_state = m_state * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<double>(m_state >> 11) / static_cast<double>(1ULL << 52) - 1.0;
    }

  private:
    uint64_t m_state = 12345;
};

Signal make(int channels, int bits, int rate, double seconds, const std::function<double(int, int)>& f) {
    Signal s{{}, channels, bits, rate};
    const int frames = static_cast<int>(seconds * rate);
    const int top = dsp_test::full_scale(bits) - 1;
    for (int i = 0; i < frames; ++i) {
        for (int c = 0; c < channels; ++c) {
            const long v = std::lround(f(i, c) * top);
            s.samples.push_back(static_cast<int>(std::clamp<long>(v, -top - 1, top)));
        }
    }
    return s;
}

double tone(double hz, int i, int rate) {
    return std::sin(2 * M_PI * hz * i / rate);
}

std::map<std::string, Signal> signals() {
    std::map<std::string, Signal> all;
    {
        Noise noise;
        all["music"] = make(2, 16, 44100, 3.0, [&](int i, int c) {
            const double swell = 0.55 + 0.45 * std::sin(2 * M_PI * i / (44100 * 1.3));
            return swell *
                   (0.5 * tone(220 + 110 * c, i, 44100) + 0.25 * tone(1875, i, 44100) + 0.03 * noise.next());
        });
    }
    // Loud enough for a boost to pass the equalizer's knee and full scale; the overdrive clips runs
    // at full scale for the level filter's repair.
    all["loud"] = make(2, 16, 44100, 2.5, [](int i, int c) {
        const double burst = (i / 11025) % 2 == 0 ? 1.35 : 0.4;
        return burst * (0.8 * tone(90 + 40 * c, i, 44100) + 0.3 * tone(2500, i, 44100));
    });
    {
        Noise noise;
        all["noise"] = make(2, 16, 44100, 2.0, [&](int, int) { return noise.next(); });
    }
    // Words and pauses: bursts of a buzz under a slow envelope, silence between.
    {
        Noise noise;
        all["speech"] = make(1, 16, 44100, 3.0, [&](int i, int) {
            const double t = static_cast<double>(i) / 44100;
            const double word = std::fmod(t, 0.7) < 0.45 ? std::sin(M_PI * std::fmod(t, 0.7) / 0.45) : 0.0;
            return word * (0.4 * tone(140, i, 44100) + 0.2 * tone(700, i, 44100) + 0.05 * noise.next());
        });
    }
    // Half-waves longer than every look-ahead window, with a quiet stretch.
    all["slow"] = make(2, 16, 44100, 3.0, [](int i, int c) {
        const double level = i < 44100 ? 0.9 : (i < 88200 ? 0.02 : 0.6);
        return level * tone(3 + c, i, 44100);
    });
    // A second of sound that never crosses zero (a slow rise under a tone), then an overdriven tone
    // clipped at full scale, at another rate.
    all["drift"] = make(1, 16, 16000, 3.0, [](int i, int) {
        const double t = static_cast<double>(i) / 16000;
        if (t < 1.5) {
            return 0.7 * std::min(1.0, t / 0.4) + 0.05 * std::min(1.0, t / 0.4) * tone(500, i, 16000);
        }
        return 1.3 * tone(180, i, 16000);
    });
    all["bytes"] = make(2, 8, 22050, 3.0, [](int i, int c) {
        return 0.7 * tone(300 + 200 * c, i, 22050) * (0.6 + 0.4 * tone(2, i, 22050)) +
               0.3 * tone(4000, i, 22050);
    });
    return all;
}

uint64_t fnv1a(const std::vector<uint8_t>& bytes) {
    uint64_t h = 1469598103934665603ULL;
    for (uint8_t b : bytes) {
        h = (h ^ b) * 1099511628211ULL;
    }
    return h;
}

void band_setup(audio::EqualizerPCM& band, double hz, double db, double octaves) {
    band.set_frequency(hz);
    band.set_gain(db);
    band.set_bandwidth(octaves);
}

// The document's playback chain behind a head stage: equalizer bands, fast play, stretch, level filter.
struct Chain {
    audio::NullProcessor head;
    audio::EqualizerPCM bands[3];
    audio::FastPlay fast;
    audio::StretchFilter stretch;
    audio::LevelFilter level;

    Chain(double speed, bool pitch_lock) {
        band_setup(bands[0], 100, 4, 1);
        band_setup(bands[1], 1000, -3, 1.5);
        band_setup(bands[2], 8000, 6, 1);
        const audio::SpeedStages stages = audio::speed_stages(speed, pitch_lock);
        fast.set_rate(stages.fast_play_rate);
        stretch.set_factor(stages.stretch_factor);
        level.set_curve(32, 8, 64);
        audio::connect<PCMData>(&head, &bands[0]);
        audio::connect<PCMData>(&bands[0], &bands[1]);
        audio::connect<PCMData>(&bands[1], &bands[2]);
        audio::connect<PCMData>(&bands[2], &fast);
        audio::connect<PCMData>(&fast, &stretch);
        audio::connect<PCMData>(&stretch, &level);
    }
    ~Chain() {
        audio::connect<PCMData>(&stretch, nullptr);
        audio::connect<PCMData>(&fast, nullptr);
        audio::connect<PCMData>(&bands[2], nullptr);
        audio::connect<PCMData>(&bands[1], nullptr);
        audio::connect<PCMData>(&bands[0], nullptr);
        audio::connect<PCMData>(&head, nullptr);
    }
};

// Pulls the whole signal through a stage in pieces of `maximum` frames; the stream ends, then a second
// copy of the signal follows as a new stream (what a stage keeps between streams shows in it).
std::vector<uint8_t> pull_through(audio::Consumer<PCMData>& first, audio::Provider<PCMData>& last,
                                  const Signal& s, int maximum) {
    // On the heap, as are the push's: the thread checker forgets a mutex only when its memory is freed,
    // and stack objects of one setup would take the addresses of another's, locked in another order.
    auto source = std::make_unique<audio_test::PcmSource>();
    const std::vector<uint8_t> bytes = dsp_test::bytes_from(s.samples, s.bits);
    source->add(bytes, s.channels, s.bits, s.rate);
    audio::connect<PCMData>(source.get(), &first);
    std::vector<uint8_t> out = dsp_test::drain(last, maximum);
    source->add(bytes, s.channels, s.bits, s.rate);
    const std::vector<uint8_t> again = dsp_test::drain(last, maximum);
    out.insert(out.end(), again.begin(), again.end());
    audio::connect<PCMData>(source.get(), nullptr);
    return out;
}

// Pushes the signal in blocks of `frames`, then the empty record.
std::vector<uint8_t> push_through(audio::Consumer<PCMData>& first, audio::Provider<PCMData>& last,
                                  const Signal& s, int frames) {
    auto source = std::make_unique<audio_test::PcmSource>();
    auto collector = std::make_unique<audio_test::Collector>();
    audio::connect<PCMData>(source.get(), &first);
    audio::connect<PCMData>(&last, collector.get());
    const std::vector<uint8_t> bytes = dsp_test::bytes_from(s.samples, s.bits);
    const size_t step = static_cast<size_t>(frames) * s.channels * (s.bits / 8);
    for (size_t at = 0; at < bytes.size(); at += step) {
        const std::vector<uint8_t> piece(
            bytes.begin() + static_cast<long>(at),
            bytes.begin() + static_cast<long>(std::min(bytes.size(), at + step)));
        source->push(audio_test::pcm(piece, s.channels, s.bits, s.rate));
    }
    source->push(PCMData());
    audio::connect<PCMData>(&last, nullptr);
    audio::connect<PCMData>(source.get(), nullptr);
    return collector->bytes();
}

using StageRun = std::function<std::vector<uint8_t>(const Signal&)>;

std::map<std::string, StageRun> setups() {
    std::map<std::string, StageRun> all;
    all["band 1k +6 pulled 8820"] = [](const Signal& s) {
        audio::EqualizerPCM band;
        band_setup(band, 1000, 6, 1);
        return pull_through(band, band, s, 8820);
    };
    all["band 100 +12 pulled 1000"] = [](const Signal& s) {
        audio::EqualizerPCM band;
        band_setup(band, 100, 12, 2);
        return pull_through(band, band, s, 1000);
    };
    all["band 8k -9 pushed 3000"] = [](const Signal& s) {
        audio::EqualizerPCM band;
        band_setup(band, 8000, -9, 0.5);
        return push_through(band, band, s, 3000);
    };
    all["band 3k +24 pulled 777"] = [](const Signal& s) {
        audio::EqualizerPCM band;
        band_setup(band, 3000, 24, 6);
        return pull_through(band, band, s, 777);
    };
    all["level 32 8 64 pulled 8820"] = [](const Signal& s) {
        audio::LevelFilter level;
        level.set_curve(32, 8, 64);
        return pull_through(level, level, s, 8820);
    };
    all["level -64 0 0 pulled 2000"] = [](const Signal& s) {
        audio::LevelFilter level;
        level.set_curve(-64, 0, 0);
        return pull_through(level, level, s, 2000);
    };
    all["level 128 32 200 pushed 4410"] = [](const Signal& s) {
        audio::LevelFilter level;
        level.set_curve(128, 32, 200);
        return push_through(level, level, s, 4410);
    };
    struct Speed {
        const char* name;
        double speed;
        bool lock;
        int maximum;
    };
    for (const Speed& k : {Speed{"chain 1.5 lock pulled 8820", 1.5, true, 8820},
                           Speed{"chain 1.5 lock pulled 4096", 1.5, true, 4096},
                           Speed{"chain 1.5 free pulled 8820", 1.5, false, 8820},
                           Speed{"chain 0.5 lock pulled 8820", 0.5, true, 8820},
                           Speed{"chain 1 lock pulled 2205", 1.0, true, 2205}}) {
        all[k.name] = [k](const Signal& s) {
            Chain chain(k.speed, k.lock);
            return pull_through(chain.head, chain.level, s, k.maximum);
        };
    }
    return all;
}

// Hash and length of the output, per setup and signal.
struct Expected {
    const char* setup;
    const char* signal;
    uint64_t hash;
    size_t bytes;
};

const Expected kExpected[] = {
#include "tests/audio/dsp/dsp_golden_table.inc"
};

TEST(DspGolden, EveryStageAndChainGivesTheSameBytesAsBefore) {
    const std::map<std::string, Signal> all_signals = signals();
    const std::map<std::string, StageRun> all_setups = setups();
    std::map<std::pair<std::string, std::string>, const Expected*> expected;
    for (const Expected& e : kExpected) {
        expected[{e.setup, e.signal}] = &e;
    }
    std::string table;
    for (const auto& [setup, run] : all_setups) {
        for (const auto& [signal, s] : all_signals) {
            SCOPED_TRACE(setup + " / " + signal);
            const std::vector<uint8_t> out = run(s);
            const uint64_t hash = fnv1a(out);
            char line[200];
            std::snprintf(line, sizeof line, "    {\"%s\", \"%s\", 0x%016llxULL, %zu},\n", setup.c_str(),
                          signal.c_str(), static_cast<unsigned long long>(hash), out.size());
            table += line;
            const auto it = expected.find({setup, signal});
            if (it == expected.end()) {
                ADD_FAILURE() << "no figure recorded";
                continue;
            }
            EXPECT_EQ(out.size(), it->second->bytes);
            EXPECT_EQ(hash, it->second->hash);
        }
    }
    if (::testing::Test::HasFailure()) {
        std::printf("the table as the stages give it now:\n%s", table.c_str());
    }
}

}  // namespace
