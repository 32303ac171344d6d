#include "audio/chains/record_chains.h"

#include "audio/chains/codec_names.h"

namespace audio {

RecordChainWAV::RecordChainWAV(const std::wstring& path, bool append)
    : m_writer(std::make_unique<FileWriterWAVPCM>(path, append)) {}

RecordChainWAV::~RecordChainWAV() {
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
        m_finished = true;
        m_result = m_writer->close();
    }
    return m_result;
}

}  // namespace audio
