#include "explorer/dialogs/mp3_gapless_info.h"

#include <cmath>
#include <vector>

#include "audio/formats/mp3/mp3_header.h"
#include "audio/formats/mp3/mp3_info_frame.h"
#include "audio/mp3enc/mp3enc.h"
#include "foundation/file.h"
#include "foundation/lock.h"

void Mp3GaplessInfo::PcmCounter::on_data(const audio::PCMData& block) {
    frames += block.frame_count();
    if (block.sample_rate > 0) {
        sample_rate = block.sample_rate;
    }
    push(block);
}

void Mp3GaplessInfo::FrameSlot::on_data(const audio::MP3Data& data) {
    const int length = std::min(data.frame_length, data.buffer.length());
    if (length <= 0) {
        return;
    }
    if (m_started) {
        pass(data, length);
        return;
    }
    // The encoder's first bytes start its first frame: the placeholder takes that frame's format.
    m_lead.insert(m_lead.end(), data.buffer.data(), data.buffer.data() + length);
    if (m_lead.size() < 4) {
        return;
    }
    m_started = true;
    std::copy(m_lead.begin(), m_lead.begin() + 4, first_header);
    const std::vector<uint8_t> placeholder = audio::make_mp3_info_frame(first_header, {});
    if (!placeholder.empty()) {
        audio::MP3Data slot;
        slot.buffer = SharedBuffer::create_copy(static_cast<int>(placeholder.size()), placeholder.data());
        slot.frame_length = static_cast<int>(placeholder.size());
        push(slot);
        bytes += slot.frame_length;
        reserved = true;
    }
    finish();
}

void Mp3GaplessInfo::FrameSlot::finish() {
    liba::Lock lock(stage_lock());
    if (m_lead.empty()) {
        return;
    }
    audio::MP3Data lead;
    lead.buffer = SharedBuffer::create_copy(static_cast<int>(m_lead.size()), m_lead.data());
    lead.frame_length = static_cast<int>(m_lead.size());
    m_lead.clear();
    pass(lead, lead.frame_length);
}

void Mp3GaplessInfo::FrameSlot::pass(const audio::MP3Data& data, int length) {
    count(data.buffer.data(), length);
    bytes += length;
    push(data);
}

// Follows the frames through runs of any size: a header (perhaps split over two runs), then the rest of
// its frame.
void Mp3GaplessInfo::FrameSlot::count(const uint8_t* data, int length) {
    int i = 0;
    while (i < length && in_step) {
        if (m_skip > 0) {
            const int take = std::min(m_skip, length - i);
            m_skip -= take;
            i += take;
            continue;
        }
        m_header[m_header_count++] = data[i++];
        if (m_header_count < 4) {
            continue;
        }
        m_header_count = 0;
        const auto header = audio::parse_mp3_header(m_header);
        if (!header) {
            in_step = false;  // not a stream of whole frames: no counts can be trusted
            return;
        }
        ++frames;
        m_skip = header->frame_length - 4;
    }
}

int Mp3GaplessInfo::padding() const {
    const auto format = audio::parse_mp3_header(m_mp3.first_header);
    if (!format || m_pcm.sample_rate <= 0) {
        return 0;
    }
    // The source's samples at the stream's rate (the engine resamples when the bit rate asks for it).
    const auto samples = static_cast<int64_t>(
        std::llround(static_cast<double>(m_pcm.frames) * format->sample_rate / m_pcm.sample_rate));
    const int64_t decoded = m_mp3.frames * format->samples_per_frame;
    return static_cast<int>(decoded - kMp3EncoderDelay - samples);
}

bool Mp3GaplessInfo::write_into(const std::wstring& path) {
    if (!m_mp3.reserved) {
        return true;
    }
    const int pad = padding();
    audio::Mp3InfoFacts facts;
    if (m_mp3.in_step && pad >= 0 && pad <= audio::kMp3InfoMaxSamples) {
        facts.audio_frames = m_mp3.frames;
        facts.stream_bytes = m_mp3.bytes;
        facts.encoder_delay = kMp3EncoderDelay;
        facts.padding = pad;
    }  // else the placeholder's zero counts stay: decoders then go by the frames themselves
    const std::vector<uint8_t> frame = audio::make_mp3_info_frame(m_mp3.first_header, facts);
    os::File file(path, 3);
    return file.errors().empty() && file.seek(0) &&
           file.write(frame.data(), static_cast<int>(frame.size())) == static_cast<int>(frame.size()) &&
           file.errors().empty();
}
