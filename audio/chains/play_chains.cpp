#include "audio/chains/play_chains.h"

#include "audio/chains/codec_names.h"
#include "audio/chains/record_chains.h"
#include "audio/formats/mp3/id3v1_tag.h"

namespace audio {
namespace {

// Builds the chain of one reader and keeps it when the reader recognised the file.
template <class Chain, class Reader>
std::unique_ptr<PlayChain> try_chain(const std::wstring& path, const wchar_t* codec) {
    auto chain = std::make_unique<Chain>(std::make_unique<Reader>(path), path, codec);
    if (!chain->get_reader()->is_open()) {
        return nullptr;
    }
    return chain;
}

}  // namespace

PlayChainMP3::PlayChainMP3(const std::wstring& path)
    : PlayChainReaderDecoder(std::make_unique<FileReaderMP3>(path), path, kCodecMP3) {
    const Id3v1Tag tag(path);
    if (!tag.title.empty()) {
        m_title = tag.title;
    }
}

PlayChainWMA::PlayChainWMA(const std::wstring& path)
    : PlayChainWMA(std::make_unique<FileReaderWMA>(path), path) {}

PlayChainWMA::PlayChainWMA(std::unique_ptr<FileReaderWMA> reader, const std::wstring& path)
    : PlayChainReaderOnlyBase(std::move(reader), path, kCodecWMA) {}

std::unique_ptr<PlayChain> probe_play_chain(const std::wstring& path) {
    if (auto chain = try_chain<PlayChainWAVPCM, FileReaderWAVPCM>(path, kCodecPCM)) {
        return chain;
    }
    if (auto chain = try_chain<PlayChainWAVADPCM, FileReaderWAVADPCM>(path, kCodecADPCM)) {
        return chain;
    }
    if (auto chain = try_chain<PlayChainWAVGSM, FileReaderWAVGSM>(path, kCodecGSM)) {
        return chain;
    }
    if (auto chain = try_chain<PlayChainVorbis, DecoderVorbis>(path, kCodecVorbis)) {
        return chain;
    }
    if (auto chain = try_chain<PlayChainMPC, DecoderMPC>(path, kCodecMPC)) {
        return chain;
    }
    auto mp3 = std::make_unique<PlayChainMP3>(path);
    if (!mp3->get_reader()->is_open()) {
        return nullptr;
    }
    return mp3;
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
