#pragma once
// Bridges whole codec blocks (MS ADPCM blocks, 65-byte GSM blocks, MP3 frames) and PCM of any length
// on the way out of a decoder: decodes blocks on demand and hands their PCM out in pieces of the size
// its consumer asks for.
//
// In: coded blocks T, pulled from the linked provider or pushed in. Out: PCM, pulled (get_data hands out
// at most the asked number of sample frames, decoding another block only when nothing is pending) or
// pushed (each pushed block is decoded and passed on at once). A codec stage supplies decode_block and
// blocks_for_frames. Every operation runs under the stage's one lock, including the pull upstream and
// the push downstream (locks are taken along the data's direction). Runs on the player's thread when
// playing, on the caller's thread when converting.
#include <algorithm>
#include <cstdint>

#include "audio/pipeline/coded_data.h"
#include "audio/pipeline/consumer.h"
#include "audio/pipeline/pcm_data.h"
#include "audio/pipeline/provider.h"
#include "foundation/lock.h"

namespace audio {

template <class T>
class BlockDecoderPCM : public Provider<PCMData>, public Consumer<T> {
  public:
    ~BlockDecoderPCM() override = default;

    PCMData get_data(int maximum) override {
        liba::Lock lock(this->stage_lock());
        if (maximum <= 0) {
            return PCMData();
        }
        while (m_pending.buffer.length() == 0) {
            const T block = this->pull(blocks_for_frames(maximum));
            if (block.buffer.length() == 0) {
                break;
            }
            m_pending = decode_block(block);
        }
        if (m_pending.buffer.length() == 0) {
            return PCMData();
        }
        const int frame_bytes = m_pending.channels * ((m_pending.bits_per_sample + 7) / 8);
        const int64_t wanted = int64_t(maximum) * frame_bytes;
        const int n = static_cast<int>(std::min<int64_t>(wanted, m_pending.buffer.length()));
        PCMData out = m_pending;
        out.buffer = SharedBuffer::slice(m_pending.buffer, 0, n);
        m_pending.buffer = SharedBuffer::slice(m_pending.buffer, n, m_pending.buffer.length() - n);
        return out;
    }

    void on_data(const T& block) override {
        liba::Lock lock(this->stage_lock());
        this->push(decode_block(block));
    }

  protected:
    // The PCM of one or more whole coded blocks; the empty record when they do not decode.
    virtual PCMData decode_block(const T& block) = 0;
    // How many coded blocks to pull for `frames` sample frames of PCM.
    virtual int blocks_for_frames(int frames) = 0;

  private:
    PCMData m_pending;
};

}  // namespace audio
