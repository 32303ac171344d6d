#include "audio/formats/vorbis/decoder_vorbis.h"

#include <tremor/ivorbiscodec.h>
#include <tremor/ivorbisfile.h>

#include <algorithm>
#include <utility>

#include "foundation/lock.h"

namespace audio {

struct DecoderVorbis::Vorbisfile {
    OggVorbis_File file{};
};

namespace {

size_t read_callback(void* buffer, size_t size, size_t count, void* source) {
    auto* file = static_cast<os::File*>(source);
    if (size == 0) {
        return 0;
    }
    const size_t wanted = std::min<size_t>(size * count, INT32_MAX);
    const int got = file->read(buffer, static_cast<int>(wanted));
    return got > 0 ? static_cast<size_t>(got) / size : 0;
}

// 0 on success, -1 when the seek failed (vorbisfile must not take a failed seek for a good one).
int seek_callback(void* source, ogg_int64_t offset, int whence) {
    auto* file = static_cast<os::File*>(source);
    int64_t target = offset;
    if (whence == SEEK_CUR) {
        target = file->position() + offset;
    } else if (whence == SEEK_END) {
        target = file->size() + offset;
    }
    return target >= 0 && file->seek(target) ? 0 : -1;
}

// The reader's destructor closes the file.
int close_callback(void*) {
    return 0;
}

long tell_callback(void* source) {
    return static_cast<long>(static_cast<os::File*>(source)->position());
}

// The file's average bit rate. vorbisfile divides by the total time in whole milliseconds, which is 0
// for a file of a few samples or one cut short after its headers (a partial copy): such a file reports
// the rate its header names instead of ending the process.
int average_bitrate(OggVorbis_File* file, const vorbis_info* info) {
    if (ov_seekable(file) && ov_time_total(file, -1) > 0) {
        return static_cast<int>(std::clamp<long>(ov_bitrate(file, -1), 0, INT32_MAX));
    }
    return static_cast<int>(std::clamp<long>(info->bitrate_nominal, 0, INT32_MAX));
}

}  // namespace

DecoderVorbis::DecoderVorbis(const std::wstring& path) : DecoderVorbis(os::File(path, 0)) {}

DecoderVorbis::DecoderVorbis(os::File file) : m_file(std::move(file)) {
    liba::Lock lock(m_lock);
    if (m_file.has_error()) {
        return;
    }
    auto vorbis = std::make_unique<Vorbisfile>();
    const ov_callbacks callbacks{read_callback, seek_callback, close_callback, tell_callback};
    if (ov_open_callbacks(&m_file, &vorbis->file, nullptr, 0, callbacks) < 0) {
        return;  // vorbisfile frees what it made when the open fails
    }
    const vorbis_info* info = ov_info(&vorbis->file, -1);
    if (info == nullptr || info->channels <= 0 || info->rate <= 0) {
        ov_clear(&vorbis->file);
        return;
    }
    m_channels = info->channels;
    m_rate = static_cast<int>(info->rate);
    m_bitrate = average_bitrate(&vorbis->file, info);
    m_vorbis = std::move(vorbis);
}

DecoderVorbis::~DecoderVorbis() {
    liba::Lock lock(m_lock);
    if (m_vorbis) {
        ov_clear(&m_vorbis->file);
    }
}

PCMData DecoderVorbis::get_data(int maximum) {
    liba::Lock lock(m_lock);
    if (!m_vorbis || maximum <= 0) {
        return PCMData();
    }
    const int frames = std::min(maximum, kMaxFrames);
    SharedBuffer buffer(m_channels * frames * 2);
    // A hole (a lost or damaged page) is reported once; decoding goes on behind it. The count bounds the
    // loop against a stream that reports nothing but holes.
    for (int holes = 0; holes < 64; ++holes) {
        int section = 0;
        const long n = ov_read(&m_vorbis->file, reinterpret_cast<char*>(buffer.writable_data()),
                               buffer.length(), &section);
        if (n == OV_HOLE) {
            continue;
        }
        if (n <= 0) {
            return PCMData();
        }
        return PCMData(SharedBuffer::slice(buffer, 0, static_cast<int>(n)), m_channels, 16, m_rate);
    }
    return PCMData();
}

bool DecoderVorbis::is_open() {
    liba::Lock lock(m_lock);
    return m_vorbis != nullptr;
}

bool DecoderVorbis::is_finished() {
    liba::Lock lock(m_lock);
    return !m_vorbis || get_position() >= get_length();
}

int DecoderVorbis::seconds_to_units(double seconds) {
    liba::Lock lock(m_lock);
    return static_cast<int>(m_rate * seconds);
}

double DecoderVorbis::units_to_seconds(int units) {
    liba::Lock lock(m_lock);
    return m_rate == 0 ? 0.0 : double(units) / m_rate;
}

int DecoderVorbis::get_length() {
    liba::Lock lock(m_lock);
    if (!m_vorbis) {
        return 0;
    }
    return static_cast<int>(std::clamp<ogg_int64_t>(ov_pcm_total(&m_vorbis->file, -1), 0, INT32_MAX));
}

int DecoderVorbis::get_position() {
    liba::Lock lock(m_lock);
    if (!m_vorbis) {
        return 0;
    }
    return static_cast<int>(std::clamp<ogg_int64_t>(ov_pcm_tell(&m_vorbis->file), 0, INT32_MAX));
}

void DecoderVorbis::set_position(int units) {
    liba::Lock lock(m_lock);
    if (m_vorbis) {
        ov_pcm_seek(&m_vorbis->file, std::clamp(units, 0, get_length()));
    }
}

}  // namespace audio
