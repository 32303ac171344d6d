#pragma once
// Bridges PCM of any length and whole codec blocks on the way into an encoder: gathers PCM until it
// holds exactly one codec block's worth, codes it and passes the coded block on.
//
// In: PCM, pushed (recording) or pulled from the linked provider (converting). Out: coded blocks T. The
// first block of a format the codec takes fixes the format; blocks of any other format are dropped.
// Each direction has its own accumulator. A codec stage supplies prepare_block and encode_block.
//
// The end of a stream: the owner calls finish() while the consumer behind is still linked; the samples
// left in the push accumulator are padded with silence to a whole block, coded and pushed, so the end of
// a recording is never lost. A pull that finds the provider exhausted does the same for the pull side.
// Every operation runs under the stage's one lock (the consumer face's).
#include <algorithm>
#include <cstring>

#include "audio/pipeline/coded_data.h"
#include "audio/pipeline/consumer.h"
#include "audio/pipeline/pcm_data.h"
#include "audio/pipeline/provider.h"
#include "foundation/lock.h"

namespace audio {

template <class T>
class BlockEncoderPCM : public Consumer<PCMData>, public Provider<T> {
  public:
    ~BlockEncoderPCM() override = default;

    void on_data(const PCMData& block) override {
        liba::Lock lock(this->stage_lock());
        if (m_push.pcm.buffer.length() == 0) {
            m_push = Accumulator{prepare_block(block), 0};
        }
        if (m_push.pcm.buffer.length() == 0 || !same_format(block, m_push.pcm)) {
            return;
        }
        const uint8_t* bytes = block.buffer.data();
        int left = block.buffer.length();
        while (left > 0) {
            const int n = std::min(left, m_push.free_bytes());
            std::memcpy(m_push.pcm.buffer.writable_data() + m_push.fill, bytes, static_cast<size_t>(n));
            m_push.fill += n;
            bytes += n;
            left -= n;
            if (m_push.fill == m_push.pcm.buffer.length()) {
                this->push(encode_block(m_push.pcm));
                m_push.fill = 0;
            }
        }
    }

    // Codes and pushes what the push accumulator holds, padded with silence; false when it was empty.
    bool finish() {
        liba::Lock lock(this->stage_lock());
        if (m_push.fill == 0) {
            return false;
        }
        m_push.pad();
        this->push(encode_block(m_push.pcm));
        m_push.fill = 0;
        return true;
    }

    // Pulls PCM until one codec block is full and returns it coded (`maximum` is not used: one block).
    // When the provider runs dry, the samples gathered so far are padded and coded; with none, the
    // result is the empty record.
    T get_data(int) override {
        liba::Lock lock(this->stage_lock());
        if (m_pull.pcm.buffer.length() == 0) {
            const PCMData first = this->pull(1);
            m_pull = Accumulator{prepare_block(first), 0};
            if (m_pull.pcm.buffer.length() == 0) {
                return T();
            }
            m_pull.fill = m_pull.pcm.buffer.copy_in(0, first.buffer);
        }
        while (m_pull.free_bytes() > 0) {
            const PCMData block = this->pull(m_pull.free_bytes() / m_pull.frame_bytes());
            if (block.buffer.length() == 0) {
                if (m_pull.fill == 0) {
                    return T();
                }
                m_pull.pad();
                break;
            }
            if (same_format(block, m_pull.pcm)) {
                m_pull.fill += m_pull.pcm.buffer.copy_in(m_pull.fill, block.buffer);
            }
        }
        m_pull.fill = 0;
        return encode_block(m_pull.pcm);
    }

  protected:
    // One codec block of PCM coded.
    virtual T encode_block(const PCMData& pcm) = 0;
    // A PCM record whose buffer has the size of one codec block's PCM and whose format the codec takes,
    // derived from the first block; the empty record when the codec cannot take that format.
    virtual PCMData prepare_block(const PCMData& first) = 0;

  private:
    struct Accumulator {
        PCMData pcm;
        int fill = 0;  // bytes gathered

        int free_bytes() const { return pcm.buffer.length() - fill; }
        int frame_bytes() const { return std::max(1, pcm.channels * ((pcm.bits_per_sample + 7) / 8)); }
        // Silence of 16-bit PCM (the only kind the block codecs take) after the gathered samples.
        void pad() {
            std::memset(pcm.buffer.writable_data() + fill, 0, static_cast<size_t>(free_bytes()));
            fill = pcm.buffer.length();
        }
    };

    static bool same_format(const PCMData& a, const PCMData& b) {
        return a.channels == b.channels && a.bits_per_sample == b.bits_per_sample &&
               a.sample_rate == b.sample_rate;
    }

    Accumulator m_push;
    Accumulator m_pull;
};

}  // namespace audio
