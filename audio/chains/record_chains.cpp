/*
 * Builds the recording chain for a codec name and implements the plain PCM one, which has no
 * encoder: its writer receives the samples directly. A WAV reader may be linked to that same
 * writer, and the chain keeps the pointer so that it can unlink the reader when destroyed.
 */
#include "audio/chains/record_chains.h"

#include "audio/chains/codec_names.h"
#include "audio/formats/mp3/file_reader_mp3.h"

namespace audio {

RecordChainWAV::RecordChainWAV(const std::wstring& path, bool append)
    : m_writer(std::make_unique<FileWriterWAVPCM>(path, append)) {}

RecordChainWAV::~RecordChainWAV() {
    // Closing comes first, while the writer exists; the reader is then unlinked so that it keeps
    // no pointer to a dead writer. The reader must still be alive at this point.
    finish();
    if (m_linked_reader != nullptr) {
        connect<PCMData>(m_linked_reader, nullptr);
    }
}

std::wstring RecordChainWAV::get_codec_name() {
    return kCodecPCM;
}

bool RecordChainWAV::connect_wav_pcm_reader(Provider<PCMData>* reader) {
    if (reader == nullptr) {
        return false;
    }
    connect<PCMData>(reader, m_writer.get());
    m_linked_reader = reader;
    return true;
}

bool RecordChainWAV::finish() {
    if (!m_finished) {
        // Set before closing, so the writer is closed once and later calls return the stored
        // result.
        m_finished = true;
        m_result = m_writer->close();
    }
    return m_result;
}

std::unique_ptr<RecordChain> create_record_chain(const std::wstring& path, const std::wstring& codec_name,
                                                 int /*channels*/, int /*bits_per_sample*/,
                                                 int /*sample_rate*/, int bit_rate, bool append) {
    if (codec_name == kCodecPCM) {
        return std::make_unique<RecordChainWAV>(path, append);
    }
    if (codec_name == kCodecMP3) {
        // Frames appended to a stream must keep its sample rate and channels: the reader skips frames
        // of another format.
        int output_rate = 0;
        int output_channels = 0;
        if (append) {
            // The reader lives only in this block, so it has released the file before the chain
            // below opens the same path for appending. If it cannot open the file, both values
            // stay 0, as for a new recording.
            FileReaderMP3 existing(path);
            output_rate = existing.is_open() ? existing.get_sample_rate() : 0;
            output_channels = existing.is_open() ? existing.get_channels() : 0;
        }
        return std::make_unique<RecordChainMP3>(
            std::make_unique<EncoderMP3>(bit_rate, output_rate, output_channels), path, codec_name, append);
    }
    if (codec_name == kCodecADPCM) {
        return std::make_unique<RecordChainADPCM>(std::make_unique<EncoderADPCM>(), path, codec_name, append);
    }
    if (codec_name == kCodecGSM) {
        return std::make_unique<RecordChainGSM>(std::make_unique<EncoderGSM>(), path, codec_name, append);
    }
    return nullptr;
}

}  // namespace audio
