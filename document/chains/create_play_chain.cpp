/*
 * Picks a reader by trying them in turn: each candidate opens the file, and the first whose reader
 * reports open is kept. A bookmark list selects the routed chains, whose readers are wrapped in a
 * `Router` that limits reads to the play-list ranges; otherwise the plain probe runs, with WMA as
 * the last resort. Failed candidates are destroyed before the next one is tried.
 */
#include "document/chains/create_play_chain.h"

#include "audio/chains/codec_names.h"
#include "audio/chains/play_chains.h"
#include "audio/formats/mp3/id3v1_tag.h"
#include "document/chains/router.h"

namespace {

using RoutedChainWAVPCM =
    audio::PlayChainReaderOnly<Router<audio::FileReaderWAVPCM>, &audio::RecordChain::connect_wav_pcm_reader>;
using RoutedChainVorbis =
    audio::PlayChainReaderOnly<Router<audio::DecoderVorbis>, &audio::RecordChain::connect_vorbis_reader>;
using RoutedChainWAVADPCM =
    audio::PlayChainReaderDecoder<Router<audio::FileReaderWAVADPCM>, audio::DecoderADPCM, audio::ADPCMData,
                                  &audio::RecordChain::connect_wav_adpcm_reader>;
using RoutedChainWAVGSM =
    audio::PlayChainReaderDecoder<Router<audio::FileReaderWAVGSM>, audio::DecoderGSM, audio::GSMData,
                                  &audio::RecordChain::connect_wav_gsm_reader>;

// The routed MP3 chain shows the ID3v1 title as the plain one does.
class RoutedChainMP3
    : public audio::PlayChainReaderDecoder<Router<audio::FileReaderMP3>, audio::DecoderMP3, audio::MP3Data,
                                           &audio::RecordChain::connect_mp3_reader> {
  public:
    // The reader must be a `Router` from the start, since the base chain takes ownership of it
    // here. A file without an ID3v1 title keeps the title the base class set.
    RoutedChainMP3(const std::wstring& path, const BookmarkList& bookmarks)
        : PlayChainReaderDecoder(std::make_unique<Router<audio::FileReaderMP3>>(path, bookmarks), path,
                                 audio::kCodecMP3) {
        const audio::Id3v1Tag tag(path);
        if (!tag.title.empty()) {
            m_title = tag.title;
        }
    }
};

// Success is judged by the reader's state after construction, so a file of another format costs
// one open and gives null, not an error.
template <class Chain, class Reader>
std::unique_ptr<audio::PlayChain> try_routed(const std::wstring& path, const BookmarkList& bookmarks,
                                             const wchar_t* codec) {
    auto chain = std::make_unique<Chain>(std::make_unique<Router<Reader>>(path, bookmarks), path, codec);
    if (!chain->get_reader()->is_open()) {
        return nullptr;
    }
    return chain;
}

std::unique_ptr<audio::PlayChain> routed_chain(const std::wstring& path, const BookmarkList& bookmarks) {
    if (auto chain =
            try_routed<RoutedChainWAVPCM, audio::FileReaderWAVPCM>(path, bookmarks, audio::kCodecPCM)) {
        return chain;
    }
    if (auto chain =
            try_routed<RoutedChainWAVADPCM, audio::FileReaderWAVADPCM>(path, bookmarks, audio::kCodecADPCM)) {
        return chain;
    }
    if (auto chain =
            try_routed<RoutedChainWAVGSM, audio::FileReaderWAVGSM>(path, bookmarks, audio::kCodecGSM)) {
        return chain;
    }
    if (auto chain =
            try_routed<RoutedChainVorbis, audio::DecoderVorbis>(path, bookmarks, audio::kCodecVorbis)) {
        return chain;
    }
    // Built directly because this chain's constructor makes its own router and fixes the codec
    // name, which doesn't fit `try_routed`.
    auto mp3 = std::make_unique<RoutedChainMP3>(path, bookmarks);
    if (!mp3->get_reader()->is_open()) {
        return nullptr;
    }
    return mp3;
}

}  // namespace

std::unique_ptr<audio::PlayChain> create_play_chain(const std::wstring& path, const BookmarkList* bookmarks) {
    // The pointer decides, not the list's content: an empty list still gives a routed chain, which
    // is finished from the start.
    if (bookmarks != nullptr) {
        return routed_chain(path, *bookmarks);
    }
    if (auto chain = audio::probe_play_chain(path)) {
        return chain;
    }
    auto wma = std::make_unique<audio::PlayChainWMA>(path);
    if (!wma->get_reader()->is_open()) {
        return nullptr;
    }
    return wma;
}
