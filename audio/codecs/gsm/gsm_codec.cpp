#include "audio/codecs/gsm/gsm_codec.h"

#include <gsm.h>

#include <array>
#include <cstring>

namespace audio {

namespace {

constexpr int kFrameSamples = 160;
// In WAV49 framing the first frame is coded into the block's first 32 bytes (its last half byte waits
// inside the libgsm state) and the second from byte 32 on; the decoder reads the second frame from byte
// 33 because it keeps the shared half byte from the first.
constexpr int kSecondFrameEncodeOffset = 32;
constexpr int kSecondFrameDecodeOffset = 33;

}  // namespace

GSMCodec::GSMCodec() : m_state(gsm_create()) {
    if (m_state != nullptr) {
        int one = 1;
        gsm_option(m_state, GSM_OPT_WAV49, &one);
    }
}

GSMCodec::~GSMCodec() {
    if (m_state != nullptr) {
        gsm_destroy(m_state);
    }
}

bool GSMCodec::encode_block(const uint8_t* pcm, uint8_t* block) {
    if (m_state == nullptr) {
        return false;
    }
    std::array<gsm_signal, kSamplesPerBlock> samples{};
    for (int i = 0; i < kSamplesPerBlock; ++i) {
        samples[i] = static_cast<gsm_signal>(pcm[2 * i] | (pcm[2 * i + 1] << 8));
    }
    std::memset(block, 0, kBlockBytes);
    gsm_encode(m_state, samples.data(), block);
    gsm_encode(m_state, samples.data() + kFrameSamples, block + kSecondFrameEncodeOffset);
    return true;
}

bool GSMCodec::decode_block(const uint8_t* block, uint8_t* pcm) {
    std::array<gsm_signal, kSamplesPerBlock> samples{};
    bool ok = m_state != nullptr;
    if (ok) {
        // libgsm takes a non-const frame pointer but only reads it.
        auto* bytes = const_cast<gsm_byte*>(block);
        ok = gsm_decode(m_state, bytes, samples.data()) == 0;
        ok = gsm_decode(m_state, bytes + kSecondFrameDecodeOffset, samples.data() + kFrameSamples) == 0 && ok;
    }
    for (int i = 0; i < kSamplesPerBlock; ++i) {
        const auto v = static_cast<uint16_t>(samples[i]);
        pcm[2 * i] = static_cast<uint8_t>(v & 0xFF);
        pcm[2 * i + 1] = static_cast<uint8_t>(v >> 8);
    }
    return ok;
}

}  // namespace audio
