/*
 * Turns PCM into an MP3 stream through the encoder's public calls and gives tests three ways to
 * judge the result. walk_frames checks the framing from the header bits alone, while the two
 * decoders turn the stream back into interleaved 16-bit PCM and count errors. The signal helpers
 * then work on one channel at a time: channel_of splits the PCM, best_delay finds the offset
 * between input and output, and snr_db needs that offset to compare them. Failures are reported in
 * the returned structs, so a test has to look at ok, complete, available or errors before it
 * trusts the data.
 */
#include "tests/audio/mp3enc/mp3_check.h"

#include <algorithm>
#include <cmath>

#include "audio/mp3enc/mp3enc.h"

#if TLX_HAVE_MAD
#include <mad.h>
#endif
#if TLX_HAVE_MPG123
#include <mpg123.h>
#endif

namespace mp3check {

namespace {

// In kbit/s; the first index is 1 for MPEG-1 and 0 for the lower sample rates. Columns 0 and 15
// are no usable rates, and walk_frames turns them away before the lookup.
constexpr int kBitRates[2][16] = {
    {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0},
    {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0},
};
// Indexed by the header's two version bits: MPEG-2.5, reserved, MPEG-2, MPEG-1. The reserved row
// holds zeros that must not reach the division in walk_frames.
constexpr int kRates[4][3] = {{11025, 12000, 8000}, {0, 0, 0}, {22050, 24000, 16000}, {44100, 48000, 32000}};

// Reads big-endian bit fields, counting from the top bit of the first byte. In FF FB, the two bits
// from 11 on are bits 4 and 3 of FB, both set, which gives 3.
uint32_t bits_at(const uint8_t* p, int from, int count) {
    uint32_t value = 0;
    for (int i = 0; i < count; ++i) {
        const int bit = from + i;
        value = (value << 1) | ((p[bit / 8] >> (7 - bit % 8)) & 1);
    }
    return value;
}

}  // namespace

// When the encoder refuses the settings, the result comes back empty with ok false. `chunk` must
// be positive, as it is the step of the loop.
Encoded encode(const std::vector<int16_t>& interleaved, int channels, int rate, int kbps, int chunk) {
    Encoded result;
    Mp3EncoderConfig* engine = mp3enc_create(rate, channels, kbps);
    if (engine == nullptr) {
        return result;
    }
    result.output_rate = engine->output_rate;
    result.frame_samples = mp3enc_frame_samples(engine);
    result.channels = channels;
    const size_t samples = interleaved.size() / static_cast<size_t>(channels);
    std::vector<int16_t> left(static_cast<size_t>(chunk));
    std::vector<int16_t> right(static_cast<size_t>(chunk));
    std::vector<uint8_t> out(static_cast<size_t>(mp3enc_output_bound(engine, chunk)) + 8192);
    result.ok = true;
    for (size_t done = 0; done < samples; done += static_cast<size_t>(chunk)) {
        // The last call takes what is left: 2500 samples in chunks of 1152 go in as 1152, 1152 and
        // 196.
        const int n = static_cast<int>(std::min<size_t>(static_cast<size_t>(chunk), samples - done));
        for (int i = 0; i < n; ++i) {
            left[static_cast<size_t>(i)] = interleaved[(done + static_cast<size_t>(i)) * channels];
            // Mono input is copied to the right channel too, so both pointers refer to filled
            // buffers.
            right[static_cast<size_t>(i)] =
                interleaved[(done + static_cast<size_t>(i)) * channels + (channels == 2 ? 1 : 0)];
        }
        // The encoder is told exactly the bound it gave for this call, not the larger buffer size,
        // so a bound that is too small would show as a failed call.
        const int room = mp3enc_output_bound(engine, n);
        if (static_cast<size_t>(room) > out.size()) {
            out.resize(static_cast<size_t>(room));
        }
        const int written = mp3enc_encode(engine, left.data(), right.data(), n, out.data(), room);
        if (written < 0) {
            result.ok = false;
            break;
        }
        result.bytes.insert(result.bytes.end(), out.begin(), out.begin() + written);
    }
    // The bound for -1 samples is the room that the flush gets.
    const int room = mp3enc_output_bound(engine, -1);
    out.resize(std::max(out.size(), static_cast<size_t>(room)));
    // The flush runs even after a failed call; ok stays false then, and the bytes gathered so far
    // are kept.
    const int flushed = mp3enc_flush(engine, out.data(), room);
    if (flushed < 0) {
        result.ok = false;
    } else {
        result.bytes.insert(result.bytes.end(), out.begin(), out.begin() + flushed);
    }
    mp3enc_release(engine);
    return result;
}

// Each header yields the frame's size, and the next header must start right behind it; there is no
// search for a later sync. Frames before a fault stay in the list, and an empty stream counts as
// complete.
Walk walk_frames(const std::vector<uint8_t>& stream) {
    Walk walk;
    size_t at = 0;
    while (at + 4 <= stream.size()) {
        const uint8_t* p = stream.data() + at;
        Frame f;
        f.offset = at;
        if (bits_at(p, 0, 11) != 0x7FF) {
            walk.error = "no sync at byte " + std::to_string(at);
            return walk;
        }
        f.version_bits = static_cast<int>(bits_at(p, 11, 2));
        f.bit_rate_index = static_cast<int>(bits_at(p, 16, 4));
        f.rate_index = static_cast<int>(bits_at(p, 20, 2));
        f.padding = static_cast<int>(bits_at(p, 22, 1));
        f.mode = static_cast<int>(bits_at(p, 24, 2));
        f.mode_extension = static_cast<int>(bits_at(p, 26, 2));
        // Accepts Layer III only and drops the reserved version, the reserved sample rate, and bit
        // rate indices 0 and 15. This has to come before the table lookups: rate index 3 lies
        // outside its row, and a bit rate of 0 would give a size that does not move the walk on.
        if (bits_at(p, 13, 2) != 1 || f.version_bits == 1 || f.rate_index == 3 || f.bit_rate_index == 0 ||
            f.bit_rate_index == 15) {
            walk.error = "bad header at byte " + std::to_string(at);
            return walk;
        }
        const int mpeg1 = f.version_bits == 3 ? 1 : 0;
        const int rate = kRates[f.version_bits][f.rate_index];
        // A frame spans 1152 samples in MPEG-1 and 576 otherwise, so its bytes are 144 or 72 times
        // the bit rate over the sample rate, rounded down. At 128 kbit/s and 44100 Hz, 18432000 /
        // 44100 gives 417, or 418 with padding.
        f.size = (mpeg1 + 1) * 72000 * kBitRates[mpeg1][f.bit_rate_index] / rate + f.padding;
        // The field opens the side information, which follows the 32-bit header directly in a
        // frame without a checksum. It has 9 bits in MPEG-1 and 8 otherwise.
        f.main_data_begin = static_cast<int>(bits_at(p, 32, mpeg1 ? 9 : 8));
        if (at + static_cast<size_t>(f.size) > stream.size()) {
            walk.error = "last frame short by " + std::to_string(at + f.size - stream.size()) + " bytes";
            return walk;
        }
        walk.frames.push_back(f);
        at += static_cast<size_t>(f.size);
    }
    // The loop also ends with 1 to 3 bytes left, too few for another header.
    walk.complete = (at == stream.size());
    if (!walk.complete) {
        walk.error = "trailing bytes";
    }
    return walk;
}

#if TLX_HAVE_MAD
namespace {
// Rounds libmad's fixed-point sample to 16 bits: adds half an output step, clips, then shifts. A
// sample of 0.5 becomes 16384, and 1.0 is clipped to 32767 where it would otherwise wrap to
// -32768.
int16_t mad_to_pcm(mad_fixed_t sample) {
    sample += (1L << (MAD_F_FRACBITS - 16));
    sample = std::clamp<mad_fixed_t>(sample, -MAD_F_ONE, MAD_F_ONE - 1);
    return static_cast<int16_t>(sample >> (MAD_F_FRACBITS + 1 - 16));
}
}  // namespace
#endif

Decoded decode_mad(const std::vector<uint8_t>& stream) {
    Decoded d;
#if TLX_HAVE_MAD
    d.available = true;
    std::vector<uint8_t> buffer = stream;
    // libmad reads somewhat past a frame while decoding it, so without these zero bytes the last
    // frame would be held back as incomplete. The copy must live as long as the decoder, which
    // keeps pointers into it.
    buffer.resize(buffer.size() + MAD_BUFFER_GUARD, 0);
    mad_stream ms;
    mad_frame mf;
    mad_synth synth;
    mad_stream_init(&ms);
    mad_frame_init(&mf);
    mad_synth_init(&synth);
    mad_stream_buffer(&ms, buffer.data(), buffer.size());
    for (;;) {
        if (mad_frame_decode(&mf, &ms) != 0) {
            // The whole stream was handed over at once, so a request for more data means the end.
            if (ms.error == MAD_ERROR_BUFLEN) {
                break;
            }
            // The guard bytes after the last frame are not a stream error.
            const bool at_end = ms.this_frame >= buffer.data() + stream.size();
            if (!at_end) {
                ++d.errors;
                if (d.first_error.empty()) {
                    d.first_error = mad_stream_errorstr(&ms);
                }
            }
            // After a recoverable error the next call looks for a later frame, so one bad frame
            // does not hide the rest and each error is counted.
            if (MAD_RECOVERABLE(ms.error)) {
                if (at_end) {
                    break;
                }
                continue;
            }
            break;
        }
        ++d.frames;
        // One synth serves all frames because its filter bank carries state from one frame into
        // the next.
        mad_synth_frame(&synth, &mf);
        d.channels = synth.pcm.channels;
        d.rate = static_cast<int>(synth.pcm.samplerate);
        for (unsigned i = 0; i < synth.pcm.length; ++i) {
            for (unsigned ch = 0; ch < synth.pcm.channels; ++ch) {
                d.pcm.push_back(mad_to_pcm(synth.pcm.samples[ch][i]));
            }
        }
    }
    mad_synth_finish(&synth);
    mad_frame_finish(&mf);
    mad_stream_finish(&ms);
#else
    (void)stream;
#endif
    return d;
}

Decoded decode_mpg123(const std::vector<uint8_t>& stream) {
    Decoded d;
#if TLX_HAVE_MPG123
    d.available = true;
    mpg123_init();
    int err = 0;
    mpg123_handle* mh = mpg123_new(nullptr, &err);
    if (mh == nullptr) {
        // available is already true here, so a test can tell a decoder that failed from one that
        // is not in the build.
        d.errors = 1;
        d.first_error = "mpg123_new failed";
        return d;
    }
    // Gapless playback would trim samples at the ends and shift the output against the input.
    mpg123_param(mh, MPG123_REMOVE_FLAGS, MPG123_GAPLESS, 0.0);
    mpg123_param(mh, MPG123_ADD_FLAGS, MPG123_QUIET, 0.0);
    // Clears the accepted formats, then allows 16-bit output only; the cast to int16_t below
    // depends on it.
    mpg123_format_none(mh);
    for (long rate : {8000L, 11025L, 12000L, 16000L, 22050L, 24000L, 32000L, 44100L, 48000L}) {
        mpg123_format(mh, rate, MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);
    }
    mpg123_open_feed(mh);
    mpg123_feed(mh, stream.data(), stream.size());
    for (;;) {
        off_t frame_number = 0;
        unsigned char* audio = nullptr;
        size_t bytes = 0;
        const int rc = mpg123_decode_frame(mh, &frame_number, &audio, &bytes);
        // The format is announced by a return of its own, so it is noted here without counting a
        // frame.
        if (rc == MPG123_NEW_FORMAT) {
            long rate = 0;
            int channels = 0;
            int encoding = 0;
            mpg123_getformat(mh, &rate, &channels, &encoding);
            d.rate = static_cast<int>(rate);
            d.channels = channels;
            continue;
        }
        if (rc == MPG123_NEED_MORE || rc == MPG123_DONE) {
            break;
        }
        // Unlike decode_mad, this stops at the first error, so errors is at most 1.
        if (rc != MPG123_OK) {
            ++d.errors;
            if (d.first_error.empty()) {
                d.first_error = mpg123_strerror(mh);
            }
            break;
        }
        if (bytes > 0) {
            ++d.frames;
            const auto* samples = reinterpret_cast<const int16_t*>(audio);
            // The byte count covers all channels, so half of it is the number of interleaved
            // samples.
            d.pcm.insert(d.pcm.end(), samples, samples + bytes / 2);
        }
    }
    mpg123_delete(mh);
#else
    (void)stream;
#endif
    return d;
}

// Each channel gets the same sample. An amplitude above full scale is clipped before the cast,
// giving flat tops instead of wrapped values.
std::vector<int16_t> sine(int rate, int channels, double seconds, double hz, double amplitude) {
    const auto n = static_cast<size_t>(seconds * rate);
    std::vector<int16_t> out(n * static_cast<size_t>(channels));
    for (size_t i = 0; i < n; ++i) {
        const double v = amplitude * std::sin(2 * M_PI * hz * static_cast<double>(i) / rate);
        const auto s = static_cast<int16_t>(std::lround(std::clamp(v, -32768.0, 32767.0)));
        for (int ch = 0; ch < channels; ++ch) {
            out[i * channels + ch] = s;
        }
    }
    return out;
}

std::vector<int16_t> channel_of(const std::vector<int16_t>& interleaved, int channels, int channel) {
    std::vector<int16_t> out;
    out.reserve(interleaved.size() / static_cast<size_t>(channels));
    for (size_t i = static_cast<size_t>(channel); i < interleaved.size();
         i += static_cast<size_t>(channels)) {
        out.push_back(interleaved[i]);
    }
    return out;
}

double rms(const std::vector<int16_t>& x, size_t from, size_t to) {
    to = std::min(to, x.size());
    double sum = 0;
    for (size_t i = from; i < to; ++i) {
        sum += static_cast<double>(x[i]) * x[i];
    }
    // An empty range, also one that starts beyond the end of x, gives 0 instead of a division by
    // zero.
    return to > from ? std::sqrt(sum / static_cast<double>(to - from)) : 0;
}

int peak(const std::vector<int16_t>& x, size_t from, size_t to) {
    to = std::min(to, x.size());
    int best = 0;
    for (size_t i = from; i < to; ++i) {
        // The result is an int because the magnitude of -32768 does not fit in 16 bits.
        best = std::max(best, std::abs(static_cast<int>(x[i])));
    }
    return best;
}

// Any difference counts as noise, a change of level included: 1000 against 990 throughout gives 10
// * log10(1000000 / 100) = 40 dB.
double snr_db(const std::vector<int16_t>& x, const std::vector<int16_t>& y, int delay, size_t from,
              size_t to) {
    double signal = 0;
    double noise = 0;
    for (size_t i = from; i < to && i + static_cast<size_t>(delay) < y.size() && i < x.size(); ++i) {
        const double a = x[i];
        const double b = y[i + static_cast<size_t>(delay)];
        signal += a * a;
        noise += (a - b) * (a - b);
    }
    // 200 stands for an exact match, and also for a range in which no samples were compared.
    return noise == 0 ? 200.0 : 10 * std::log10(signal / noise);
}

// The sums are not normalised by level or length. `to` must not exceed x.size(), since only y is
// checked against its end. On a tie the shorter delay stays.
int best_delay(const std::vector<int16_t>& x, const std::vector<int16_t>& y, int max_delay, size_t from,
               size_t to) {
    int best = 0;
    double best_score = -1e300;
    for (int d = 0; d <= max_delay; ++d) {
        double score = 0;
        for (size_t i = from; i < to && i + static_cast<size_t>(d) < y.size(); ++i) {
            score += static_cast<double>(x[i]) * y[i + static_cast<size_t>(d)];
        }
        if (score > best_score) {
            best_score = score;
            best = d;
        }
    }
    return best;
}

// Evaluates the transform directly at each whole step from lo, so the frequencies need not fit the
// length n. The cost grows with n times the width of the band, which calls for a narrow range.
double dominant_hz(const std::vector<int16_t>& x, int rate, size_t from, size_t n, double lo, double hi) {
    double best_hz = 0;
    // Starting below zero lets silence return lo; 0 comes back only when the range is empty or lo
    // itself is 0.
    double best_power = -1;
    for (double hz = lo; hz <= hi; hz += 1.0) {
        double re = 0;
        double im = 0;
        const double w = 2 * M_PI * hz / rate;
        for (size_t i = 0; i < n && from + i < x.size(); ++i) {
            re += x[from + i] * std::cos(w * static_cast<double>(i));
            im += x[from + i] * std::sin(w * static_cast<double>(i));
        }
        const double power = re * re + im * im;
        if (power > best_power) {
            best_power = power;
            best_hz = hz;
        }
    }
    return best_hz;
}

}  // namespace mp3check
