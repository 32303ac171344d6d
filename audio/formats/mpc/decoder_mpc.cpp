/*
 * Connects libmpcdec to os::File through five callbacks and turns its float frames into 16-bit
 * PCM. The constructor opens the demuxer and sets m_channels only once the stream information is
 * accepted, so zero channels means "not open" throughout. get_data serves pulls from m_pending and
 * calls decode_next when that is empty. Seeking drops m_pending and repositions the demuxer. The
 * public operations take the lock; decode_next expects its caller to hold it.
 */
#include "audio/formats/mpc/decoder_mpc.h"

#include <mpc/mpcdec.h>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "foundation/lock.h"

namespace audio {
namespace {

os::File& file_of(mpc_reader* reader) {
    return *static_cast<os::File*>(reader->data);
}

mpc_int32_t read_callback(mpc_reader* reader, void* buffer, mpc_int32_t size) {
    // A negative read result becomes 0 bytes, so the library never sees a negative count.
    return std::max(0, file_of(reader).read(buffer, size));
}

mpc_bool_t seek_callback(mpc_reader* reader, mpc_int32_t offset) {
    return offset >= 0 && file_of(reader).seek(offset) ? MPC_TRUE : MPC_FALSE;
}

mpc_int32_t tell_callback(mpc_reader* reader) {
    return static_cast<mpc_int32_t>(file_of(reader).position());
}

mpc_int32_t size_callback(mpc_reader* reader) {
    // The library's sizes are 32-bit, so a larger file is reported as INT32_MAX bytes.
    return static_cast<mpc_int32_t>(std::min<int64_t>(file_of(reader).size(), INT32_MAX));
}

mpc_bool_t canseek_callback(mpc_reader*) {
    return MPC_TRUE;
}

}  // namespace

bool DecoderMPC::recognises(const FileHead& head) {
    // An offset beyond the head cannot be judged: the answer is yes when the file goes on past the
    // head, and no when the head is the whole file.
    const auto stream_at = [&](std::size_t offset) {
        return offset >= head.bytes.size() ? !head.is_whole()
                                           : head.has_at(offset, "MP+") || head.has_at(offset, "MPCK");
    };
    if (!head.has_at(0, "ID3")) {
        return stream_at(0);
    }
    if (head.bytes.size() < 10) {
        return !head.is_whole();
    }
    std::size_t size = 0;
    for (std::size_t i = 6; i < 10; ++i) {
        if (head.bytes[i] & 0x80) {
            return true;  // not a tag size the head can follow: the decoder decides
        }
        // ID3v2 sizes carry seven bits per byte: 00 00 02 01 gives 2 * 128 + 1 = 257. The stream
        // is then looked for at 267, behind the ten-byte tag header, and at 277 if a footer
        // follows.
        size = (size << 7) | head.bytes[i];
    }
    // With and without the footer, as tag writers do not all agree on it.
    return stream_at(10 + size) || stream_at(20 + size);
}

DecoderMPC::DecoderMPC(const std::wstring& path) : DecoderMPC(os::File(path, 0)) {}

DecoderMPC::DecoderMPC(os::File file) : m_file(std::move(file)) {
    liba::Lock lock(m_lock);
    if (m_file.has_error()) {
        return;
    }
    // The record holds the address of m_file, so it must not outlive this object, and m_file must
    // stay where it is.
    m_reader =
        new mpc_reader{read_callback, seek_callback, tell_callback, size_callback, canseek_callback, &m_file};
    m_demux = mpc_demux_init(m_reader);
    if (m_demux == nullptr) {
        return;
    }
    mpc_streaminfo info{};
    mpc_demux_get_info(m_demux, &info);
    const int64_t length = mpc_streaminfo_get_length_samples(&info);
    // Returning here leaves m_channels at 0, so the reader counts as closed although the demuxer
    // exists; the destructor still releases it.
    if (info.channels < 1 || info.channels > 2 || info.sample_freq == 0 || length < 0) {
        return;
    }
    m_channels = static_cast<int>(info.channels);
    m_rate = static_cast<int>(info.sample_freq);
    m_bitrate = static_cast<int>(info.average_bitrate);
    m_length = static_cast<int>(std::min<int64_t>(length, INT32_MAX));
}

DecoderMPC::~DecoderMPC() {
    liba::Lock lock(m_lock);
    // The demuxer goes first because it still points to the reader record.
    if (m_demux != nullptr) {
        mpc_demux_exit(m_demux);
    }
    delete m_reader;
}

int16_t DecoderMPC::to_sample16(float sample) {
    // floor rounds downwards for negative samples too: -0.00001 becomes -1. A sample of 1.0 scales
    // to 32768 and is cut to 32767, as the cast needs a value in range.
    const double scaled = std::floor(double(sample) * 32768.0);
    return static_cast<int16_t>(std::clamp(scaled, -32768.0, 32767.0));
}

bool DecoderMPC::decode_next() {
    std::vector<MPC_SAMPLE_FORMAT> samples(MPC_DECODER_BUFFER_LENGTH);
    // A frame may hold no samples (the synthesis delay at the start, a seek); decode on past it. The
    // count bounds the loop against a damaged stream.
    for (int empty = 0; empty < 64; ++empty) {
        mpc_frame_info frame{};
        frame.buffer = samples.data();
        // libmpcdec reports the end of the stream by setting bits to -1 with an OK status, so both
        // have to be tested.
        if (mpc_demux_decode(m_demux, &frame) != MPC_STATUS_OK || frame.bits == -1) {
            return false;
        }
        if (frame.samples == 0) {
            continue;
        }
        const int count = static_cast<int>(frame.samples) * m_channels;
        SharedBuffer buffer(count * 2);
        uint8_t* out = buffer.writable_data();
        for (int i = 0; i < count; ++i) {
            const int16_t s = to_sample16(samples[static_cast<size_t>(i)]);
            // Low byte first, whatever the byte order of the machine.
            out[2 * i] = static_cast<uint8_t>(s);
            out[2 * i + 1] = static_cast<uint8_t>(static_cast<uint16_t>(s) >> 8);
        }
        m_pending = PCMData(buffer, m_channels, 16, m_rate);
        m_position += static_cast<int>(frame.samples);
        return true;
    }
    return false;
}

PCMData DecoderMPC::get_data(int maximum) {
    liba::Lock lock(m_lock);
    if (m_channels == 0 || maximum <= 0) {
        return PCMData();
    }
    if (m_pending.empty() && !decode_next()) {
        return PCMData();
    }
    // A pull never crosses a decoded frame. With 1152 stereo sample frames pending (4608 bytes)
    // and a maximum of 500, three pulls give 500, 500 and 152. The product is 64-bit because a
    // large maximum would overflow an int.
    const int n =
        static_cast<int>(std::min<int64_t>(int64_t(maximum) * m_channels * 2, m_pending.buffer.length()));
    PCMData out = m_pending;
    out.buffer = SharedBuffer::slice(m_pending.buffer, 0, n);
    m_pending.buffer = SharedBuffer::slice(m_pending.buffer, n, m_pending.buffer.length() - n);
    return out;
}

bool DecoderMPC::is_open() {
    liba::Lock lock(m_lock);
    return m_channels != 0;
}

bool DecoderMPC::is_finished() {
    liba::Lock lock(m_lock);
    return m_channels == 0 || m_position >= m_length;
}

int DecoderMPC::seconds_to_units(double seconds) {
    liba::Lock lock(m_lock);
    return static_cast<int>(m_rate * seconds);
}

double DecoderMPC::units_to_seconds(int units) {
    liba::Lock lock(m_lock);
    return m_rate == 0 ? 0.0 : double(units) / m_rate;
}

int DecoderMPC::get_length() {
    liba::Lock lock(m_lock);
    return m_length;
}

int DecoderMPC::get_position() {
    liba::Lock lock(m_lock);
    return m_position;
}

void DecoderMPC::set_position(int units) {
    liba::Lock lock(m_lock);
    if (m_channels == 0) {
        return;
    }
    // Clamping first also keeps a negative position from turning into a huge unsigned one in the
    // seek.
    m_position = std::clamp(units, 0, m_length);
    m_pending = PCMData();  // the samples of the old place must not play after the seek
    mpc_demux_seek_sample(m_demux, static_cast<mpc_uint64_t>(m_position));
}

}  // namespace audio
