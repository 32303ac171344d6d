#include "device/sound/alsa/alsa_stream.h"

#include <algorithm>
#include <string>

#include "device/base/diagnostics.h"

namespace device {
namespace {

// Short enough that a stop or a volume change is heard within it, long enough to ride out scheduling.
constexpr unsigned kLatencyUs = 50000;
// How long a capture thread waits for data before it looks at its device again.
constexpr int kWaitMs = 100;

snd_config_t* load_config(const std::string& path) {
    snd_config_t* top = nullptr;
    if (snd_config_top(&top) < 0) {
        return nullptr;
    }
    snd_input_t* input = nullptr;
    if (snd_input_stdio_open(&input, path.c_str(), "r") < 0) {
        snd_config_delete(top);
        return nullptr;
    }
    const int loaded = snd_config_load(top, input);
    snd_input_close(input);
    if (loaded < 0) {
        snd_config_delete(top);
        return nullptr;
    }
    return top;
}

}  // namespace

std::unique_ptr<AlsaStream> AlsaStream::open(const std::string& device_name, const std::string& config_file,
                                             const WaveFormat& format, OutputFeed* feed, InputSink* sink) {
    std::unique_ptr<AlsaStream> stream(new AlsaStream());
    stream->m_format = format;
    stream->m_feed = feed;
    stream->m_sink = sink;
    const snd_pcm_stream_t direction = feed != nullptr ? SND_PCM_STREAM_PLAYBACK : SND_PCM_STREAM_CAPTURE;
    int result = 0;
    if (config_file.empty()) {
        result = snd_pcm_open(&stream->m_pcm, device_name.c_str(), direction, 0);
    } else {
        stream->m_config = load_config(config_file);
        if (stream->m_config == nullptr) {
            diagnostic("sound: cannot read ALSA configuration " + config_file);
            return nullptr;
        }
        result = snd_pcm_open_lconf(&stream->m_pcm, device_name.c_str(), direction, 0, stream->m_config);
    }
    if (result < 0) {
        stream->m_pcm = nullptr;
        diagnostic("sound: cannot open ALSA device " + device_name + ": " + snd_strerror(result));
        return nullptr;
    }
    stream->m_read_in_place = snd_pcm_type(stream->m_pcm) != SND_PCM_TYPE_FILE;
    const snd_pcm_format_t sample_format =
        format.bits_per_sample == 8 ? SND_PCM_FORMAT_U8 : SND_PCM_FORMAT_S16_LE;
    result = snd_pcm_set_params(stream->m_pcm, sample_format, SND_PCM_ACCESS_RW_INTERLEAVED, format.channels,
                                format.samples_per_sec, 1, kLatencyUs);
    if (result < 0) {
        diagnostic(std::string("sound: ALSA refuses the format: ") + snd_strerror(result));
        return nullptr;
    }
    snd_pcm_uframes_t buffer_frames = 0;
    if (snd_pcm_get_params(stream->m_pcm, &buffer_frames, &stream->m_period_frames) < 0 ||
        stream->m_period_frames == 0) {
        stream->m_period_frames = format.samples_per_sec / 100;
    }
    AlsaStream* self = stream.get();
    stream->m_thread =
        std::thread([self] { self->m_feed != nullptr ? self->run_playback() : self->run_capture(); });
    return stream;
}

AlsaStream::~AlsaStream() {
    // The device core has marked itself closing before it destroys the stream, so the thread's next wait
    // on the feed or sink returns false and the thread ends.
    if (m_thread.joinable()) {
        m_thread.join();
    }
    if (m_pcm != nullptr) {
        snd_pcm_close(m_pcm);
    }
    if (m_config != nullptr) {
        snd_config_delete(m_config);
    }
}

bool AlsaStream::write_all(const uint8_t* data, snd_pcm_uframes_t frames) {
    while (frames > 0) {
        const snd_pcm_sframes_t written = snd_pcm_writei(m_pcm, data, frames);
        if (written < 0) {
            if (snd_pcm_recover(m_pcm, static_cast<int>(written), 1) < 0) {
                return false;
            }
            continue;
        }
        data += static_cast<size_t>(written) * m_format.block_align;
        frames -= static_cast<snd_pcm_uframes_t>(written);
    }
    return true;
}

void AlsaStream::run_playback() {
    std::vector<uint8_t> chunk(m_period_frames * m_format.block_align);
    bool discard = false;
    while (m_feed->wait_for_sound()) {
        if (m_feed->take_discard()) {
            snd_pcm_drop(m_pcm);
            snd_pcm_prepare(m_pcm);
        }
        const size_t bytes = m_feed->take(chunk.data(), chunk.size());
        const snd_pcm_uframes_t frames = bytes / m_format.block_align;
        if (frames > 0 && !write_all(chunk.data(), frames)) {
            m_feed->lost();
            return;
        }
    }
    discard = m_feed->take_discard();
    if (discard) {
        snd_pcm_drop(m_pcm);
    } else {
        snd_pcm_drain(m_pcm);
    }
}

void AlsaStream::run_capture() {
    std::vector<uint8_t> chunk(m_period_frames * m_format.block_align);
    bool running = false;
    while (m_sink->wait_for_capture()) {
        if (!running) {
            snd_pcm_prepare(m_pcm);
            snd_pcm_start(m_pcm);
            running = true;
        }
        const int ready = snd_pcm_wait(m_pcm, kWaitMs);
        if (ready < 0 && snd_pcm_recover(m_pcm, ready, 1) < 0) {
            m_sink->lost();
            return;
        }
        if (ready <= 0) {
            continue;
        }
        // Straight into the buffer being filled where the read cannot wait (it runs under the device's
        // lock, which a stop needs): no more than ALSA already holds, and never from the file plugin,
        // whose reads wait for their input file (a FIFO in the end-to-end tests). Else, or when no
        // buffer can take a whole frame, into the chunk, which put drops or spreads over buffers.
        const size_t align = m_format.block_align;
        const snd_pcm_sframes_t held = m_read_in_place ? snd_pcm_avail_update(m_pcm) : 0;
        snd_pcm_sframes_t got = held < 0 ? held : 0;
        bool read_in_place = false;
        if (held > 0) {
            m_sink->capture_into([&](uint8_t* room, size_t bytes) -> size_t {
                const snd_pcm_uframes_t frames = std::min<snd_pcm_uframes_t>(
                    {bytes / align, m_period_frames, static_cast<snd_pcm_uframes_t>(held)});
                if (frames == 0) {
                    return 0;
                }
                read_in_place = true;
                got = snd_pcm_readi(m_pcm, room, frames);
                return got > 0 ? static_cast<size_t>(got) * align : 0;
            });
        }
        if (!read_in_place && got >= 0) {
            got = snd_pcm_readi(m_pcm, chunk.data(), m_period_frames);
        }
        if (got < 0) {
            if (snd_pcm_recover(m_pcm, static_cast<int>(got), 1) < 0) {
                m_sink->lost();
                return;
            }
            continue;
        }
        if (!read_in_place) {
            m_sink->put(chunk.data(), static_cast<size_t>(got) * align);
        }
        if (!m_sink->is_capturing()) {
            // Stopped: what ALSA captures from now on is not wanted; start afresh on the next start.
            snd_pcm_drop(m_pcm);
            running = false;
        }
    }
}

}  // namespace device
