/*
 * Supplies MP3 bytes in two ways: fixed headers followed by zeros, and PCM run through the encoder
 * into a collecting sink. The hand-built frames must have exactly the length their header implies,
 * or the next header in a repeated stream would not be where a reader looks for it.
 */
#include "tests/support/mp3_streams.h"

#include <cstring>

#include "audio/codecs/mp3/encoder_mp3.h"
#include "audio/pipeline/connect.h"

namespace testing_support {
namespace {

// Keeps every byte pushed into it.
class ByteSink : public audio::Consumer<audio::MP3Data> {
  public:
    void on_data(const audio::MP3Data& data) override {
        const int n = std::min(data.frame_length, data.buffer.length());
        bytes.insert(bytes.end(), data.buffer.data(), data.buffer.data() + n);
    }
    std::vector<uint8_t> bytes;
};

}  // namespace

std::vector<uint8_t> silent_frame_44k(bool padding) {
    // 144 * 128000 / 44100 is 417.96, cut to 417; the padding bit (0x02 in the third byte) adds
    // one byte.
    std::vector<uint8_t> frame(padding ? 418 : 417, 0);
    const uint8_t header[4] = {0xFF, 0xFB, static_cast<uint8_t>(padding ? 0x92 : 0x90), 0x64};
    std::memcpy(frame.data(), header, 4);
    return frame;
}

std::vector<uint8_t> silent_frame_22k_mono() {
    // The lower sampling rates use 72 instead of 144: 72 * 64000 / 22050 is 208.98, cut to 208.
    std::vector<uint8_t> frame(208, 0);
    const uint8_t header[4] = {0xFF, 0xF3, 0x80, 0xC4};
    std::memcpy(frame.data(), header, 4);
    return frame;
}

std::vector<uint8_t> silent_frame_8k_mono() {
    // 72 * 64000 / 8000 is exactly 576.
    std::vector<uint8_t> frame(576, 0);
    const uint8_t header[4] = {0xFF, 0xE3, 0x88, 0xC4};
    std::memcpy(frame.data(), header, 4);
    return frame;
}

std::vector<uint8_t> repeat(const std::vector<uint8_t>& frame, int count) {
    std::vector<uint8_t> out;
    for (int i = 0; i < count; ++i) {
        out.insert(out.end(), frame.begin(), frame.end());
    }
    return out;
}

std::vector<uint8_t> encode_mp3(const std::vector<int16_t>& interleaved, int channels, int rate, int kbps) {
    audio::EncoderMP3 encoder(kbps * 1000);
    ByteSink sink;
    audio::connect<audio::MP3Data>(&encoder, &sink);
    // Pushed in pieces of 1000 sample frames, as a recorder would.
    const size_t piece = size_t(1000) * channels;
    for (size_t at = 0; at < interleaved.size(); at += piece) {
        // Counted in samples, not sample frames: 2500 stereo frames are 5000 samples, pushed as
        // 2000, 2000 and 1000.
        const size_t n = std::min(piece, interleaved.size() - at);
        encoder.on_data(
            audio::PCMData(SharedBuffer(static_cast<int>(n * 2), &interleaved[at]), channels, 16, rate));
    }
    // Finishing comes while the sink is still connected, so that what the encoder gives out at the
    // end is collected too. The sink is destroyed before the encoder, hence the disconnection
    // before returning.
    encoder.finish();
    audio::connect<audio::MP3Data>(&encoder, nullptr);
    return sink.bytes;
}

}  // namespace testing_support
