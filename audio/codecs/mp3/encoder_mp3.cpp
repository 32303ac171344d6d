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
    const uint8_t* data = block.buffer.data();
    int remaining = block.buffer.length();
    // The samples go from the block into the engine's channels in one step. A full frame is held until
    // more bytes arrive: it is coded then (or at the end).
    while (remaining > 0) {
        if (m_pending_frames == frame) {
            encode_pending();
        }
        if (m_partial_count > 0) {
            // The rest of a sample frame that the last block ended inside.
            const int take = std::min(bytes_per_frame - m_partial_count, remaining);
            std::memcpy(m_partial + m_partial_count, data, static_cast<size_t>(take));
            m_partial_count += take;
            data += take;
            remaining -= take;
            if (m_partial_count == bytes_per_frame) {
                add_sample_frame(m_partial);
                m_partial_count = 0;
            }
            continue;
        }
        const int taken = gather(data, remaining, frame);
        data += taken;
        remaining -= taken;
        if (remaining > 0 && remaining < bytes_per_frame && m_pending_frames < frame) {
            std::memcpy(m_partial, data, static_cast<size_t>(remaining));
            m_partial_count = remaining;
            remaining = 0;
        }
    }
}

int EncoderMP3::gather(const uint8_t* data, int bytes, int frame) {
    const int bytes_per_frame = m_channels * m_bits / 8;
    const int frames = std::min(bytes / bytes_per_frame, frame - m_pending_frames);
    for (int i = 0; i < frames; ++i) {
        add_sample_frame(data + static_cast<size_t>(i) * bytes_per_frame);
    }
    return frames * bytes_per_frame;
}

void EncoderMP3::add_sample_frame(const uint8_t* p) {
    const bool stereo = m_channels == 2;
    int16_t left = 0;
    int16_t right = 0;
    if (m_bits == 16) {
        left = static_cast<int16_t>(p[0] | (p[1] << 8));
        right = stereo ? static_cast<int16_t>(p[2] | (p[3] << 8)) : 0;
    } else {
        left = static_cast<int16_t>((p[0] - 128) * 256);
        right = stereo ? static_cast<int16_t>((p[1] - 128) * 256) : 0;
    }
    if (stereo && m_coded_channels == 1) {
        left = static_cast<int16_t>((left + right) / 2);  // stereo blocks into a mono file
    }
    m_left[m_pending_frames] = left;
    m_right[m_pending_frames] = right;
    ++m_pending_frames;
}

void EncoderMP3::start_engine(const PCMData& block) {
    m_pending_frames = 0;
    m_partial_count = 0;
    m_coded_channels = m_output_channels == 1 || m_output_channels == 2 ? m_output_channels : block.channels;
    m_engine = mp3enc_create_at_rate(block.sample_rate, m_coded_channels, m_bit_rate / 1000, m_output_rate);
    if (m_engine != nullptr) {
        const int per_call = mp3enc_output_bound(m_engine, mp3enc_frame_samples(m_engine));
        const int flush = mp3enc_output_bound(m_engine, -1);
        m_output_size = std::max(per_call, flush);
    }
}

void EncoderMP3::encode_pending() {
    // Mono blocks into a stereo file: the engine reads the left channel for both.
    const int16_t* right = m_channels == 1 && m_coded_channels == 2 ? m_left : m_right;
    const int n = mp3enc_encode(m_engine, m_left, right, m_pending_frames, output_room(), m_output_size);
    m_pending_frames = 0;
    if (n > 0) {
        push_bytes(n);
    }
}

void EncoderMP3::end_stream() {
    if (m_engine == nullptr) {
        return;
    }
    if (m_pending_frames > 0) {
        encode_pending();
    }
    m_partial_count = 0;  // a sample frame that never came whole
    const int n = mp3enc_flush(m_engine, output_room(), m_output_size);
    if (n > 0) {
        push_bytes(n);
    }
    mp3enc_release(m_engine);
    m_engine = nullptr;
}

uint8_t* EncoderMP3::output_room() {
    if (m_output.share_count() != 1 || m_output.length() != m_output_size) {
        m_output = SharedBuffer(m_output_size);
    }
    return m_output.writable_data();
}

void EncoderMP3::push_bytes(int count) {
    MP3Data data;
    data.buffer = SharedBuffer::slice(m_output, 0, count);
    data.frame_length = count;
    push(data);
}

}  // namespace audio
