#include "audio/codecs/mp3/encoder_mp3.h"

#include <algorithm>
#include <cstring>

#include "audio/mp3enc/mp3enc.h"
#include "foundation/lock.h"

namespace audio {

EncoderMP3::EncoderMP3(int bit_rate, int output_rate, int output_channels)
    : m_bit_rate(bit_rate), m_output_rate(output_rate), m_output_channels(output_channels) {}

EncoderMP3::~EncoderMP3() {
    // The owner unlinks this stage before destroying it, or leaves the consumer alive while it does: in
    // both cases pushing the end of the stream here is safe, and it keeps the file complete.
    finish();
}

MP3Data EncoderMP3::get_data(int /*maximum*/) {
    return MP3Data{};
}

int EncoderMP3::get_bitrate() {
    liba::Lock lock(stage_lock());
    return m_bit_rate;
}

bool EncoderMP3::has_engine() {
    liba::Lock lock(stage_lock());
    return m_engine != nullptr;
}

bool EncoderMP3::is_ok() {
    liba::Lock lock(stage_lock());
    return !m_lost;
}

void EncoderMP3::finish() {
    liba::Lock lock(stage_lock());
    end_stream();
    m_channels = m_bits = m_sample_rate = 0;
    m_unusable = false;
}

void EncoderMP3::on_data(const PCMData& block) {
    liba::Lock lock(stage_lock());
    if (block.empty() || block.channels <= 0 || block.channels > 2 || block.sample_rate <= 0 ||
        (block.bits_per_sample != 8 && block.bits_per_sample != 16)) {
        return;  // includes 24- and 32-bit PCM, whose frames would not fit the pending buffer
    }
    if (block.channels != m_channels || block.sample_rate != m_sample_rate ||
        block.bits_per_sample != m_bits) {
        end_stream();
        m_channels = block.channels;
        m_sample_rate = block.sample_rate;
        m_bits = block.bits_per_sample;
        m_unusable = false;
    }
    if (m_engine == nullptr) {
        if (!m_unusable) {
            start_engine(block);
        }
        if (m_engine == nullptr) {
            m_unusable = true;
            m_lost = true;
            return;
        }
    }
    const int frame = mp3enc_frame_samples(m_engine);
    const int bytes_per_frame = m_channels * m_bits / 8;
    const int frame_bytes = frame * bytes_per_frame;
    const uint8_t* data = block.buffer.data();
    int remaining = block.buffer.length();
    // A block that exactly completes a frame is held: it is coded when more arrives (or at the end).
    while (remaining > frame_bytes - m_pending_count) {
        const int take = frame_bytes - m_pending_count;
        std::memcpy(m_pending + m_pending_count, data, static_cast<size_t>(take));
        data += take;
        remaining -= take;
        m_pending_count = 0;
        encode_pending(frame);
    }
    std::memcpy(m_pending + m_pending_count, data, static_cast<size_t>(remaining));
    m_pending_count += remaining;
}

void EncoderMP3::start_engine(const PCMData& block) {
    m_pending_count = 0;
    m_coded_channels = m_output_channels == 1 || m_output_channels == 2 ? m_output_channels : block.channels;
    m_engine = mp3enc_create_at_rate(block.sample_rate, m_coded_channels, m_bit_rate / 1000, m_output_rate);
    if (m_engine != nullptr) {
        const int per_call = mp3enc_output_bound(m_engine, mp3enc_frame_samples(m_engine));
        const int flush = mp3enc_output_bound(m_engine, -1);
        m_output.assign(static_cast<size_t>(std::max(per_call, flush)), 0);
    }
}

void EncoderMP3::encode_pending(int sample_frames) {
    const bool stereo = m_channels == 2;
    if (m_bits == 16) {
        for (int i = 0; i < sample_frames; ++i) {
            const uint8_t* p = m_pending + static_cast<size_t>(i) * m_channels * 2;
            m_left[i] = static_cast<int16_t>(p[0] | (p[1] << 8));
            m_right[i] = stereo ? static_cast<int16_t>(p[2] | (p[3] << 8)) : 0;
        }
    } else {
        for (int i = 0; i < sample_frames; ++i) {
            const uint8_t* p = m_pending + static_cast<size_t>(i) * m_channels;
            m_left[i] = static_cast<int16_t>((p[0] - 128) * 256);
            m_right[i] = stereo ? static_cast<int16_t>((p[1] - 128) * 256) : 0;
        }
    }
    if (stereo && m_coded_channels == 1) {
        for (int i = 0; i < sample_frames; ++i) {
            m_left[i] = static_cast<int16_t>((m_left[i] + m_right[i]) / 2);
        }
    } else if (!stereo && m_coded_channels == 2) {
        std::memcpy(m_right, m_left, static_cast<size_t>(sample_frames) * sizeof m_left[0]);
    }
    const int room = static_cast<int>(m_output.size());
    const int n = mp3enc_encode(m_engine, m_left, m_right, sample_frames, m_output.data(), room);
    if (n > 0) {
        push_bytes(n);
    }
}

void EncoderMP3::end_stream() {
    if (m_engine == nullptr) {
        return;
    }
    const int bytes_per_frame = m_channels * m_bits / 8;
    const int held = bytes_per_frame > 0 ? m_pending_count / bytes_per_frame : 0;
    if (held > 0) {
        encode_pending(held);
    }
    m_pending_count = 0;
    const int n = mp3enc_flush(m_engine, m_output.data(), static_cast<int>(m_output.size()));
    if (n > 0) {
        push_bytes(n);
    }
    mp3enc_release(m_engine);
    m_engine = nullptr;
}

void EncoderMP3::push_bytes(int count) {
    MP3Data data;
    data.buffer = SharedBuffer::create_copy(count, m_output.data());
    data.frame_length = count;
    push(data);
}

}  // namespace audio
