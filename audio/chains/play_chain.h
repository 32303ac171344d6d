#pragma once
// Play chains: a file's reader (and its decoder, for coded data) owned together, handing PCM to the
// playback graph through `get_provider`. The document controls the file through `get_reader` (the
// reader's FileReader face) and can copy raw stretches of it into a record chain (`accept`), which links
// the reader straight to that chain's writer; the play chain must then outlive the record chain.
//
// Threads: made and deleted on the UI thread; PCM is pulled on the player's thread.
#include <memory>
#include <string>

#include "audio/chains/record_chain.h"
#include "audio/file_reader.h"
#include "audio/pipeline/connect.h"
#include "audio/pipeline/pcm_data.h"
#include "audio/pipeline/provider.h"
#include "foundation/path_text.h"

namespace audio {

class PlayChain {
  public:
    virtual ~PlayChain() = default;
    virtual Provider<PCMData>* get_provider() = 0;
    virtual FileReader* get_reader() = 0;
    virtual bool set_paused(bool) { return false; }
    virtual bool is_paused() { return false; }
    // False when the file plays by itself (WMA): the document then starts no PCM player.
    virtual bool has_pcm_output() { return true; }
    virtual std::wstring get_codec_name() = 0;
    virtual std::wstring get_title() = 0;
    // Links the raw reader to the record chain's writer; false when that chain writes another kind.
    virtual bool accept(RecordChain& chain) = 0;
};

// Holds the codec name, the reader and the title (the file-name part of the path).
template <class R>
class PlayChainReaderOnlyBase : public PlayChain {
  public:
    PlayChainReaderOnlyBase(std::unique_ptr<R> reader, const std::wstring& path,
                            const std::wstring& codec_name)
        : m_codec_name(codec_name), m_reader(std::move(reader)), m_title(file_name_of(path)) {}

    FileReader* get_reader() override { return m_reader.get(); }
    std::wstring get_codec_name() override { return m_codec_name; }
    std::wstring get_title() override { return m_title; }
    R* reader() { return m_reader.get(); }

  protected:
    std::wstring m_codec_name;
    std::unique_ptr<R> m_reader;
    std::wstring m_title;
};

// A reader that yields PCM itself (WAV PCM, Ogg Vorbis, Musepack). `Accept` names the record chain's
// connect operation for this reader.
template <class R, bool (RecordChain::*Accept)(Provider<PCMData>*)>
class PlayChainReaderOnly : public PlayChainReaderOnlyBase<R> {
  public:
    using PlayChainReaderOnlyBase<R>::PlayChainReaderOnlyBase;
    Provider<PCMData>* get_provider() override { return this->m_reader.get(); }
    bool accept(RecordChain& chain) override { return (chain.*Accept)(this->m_reader.get()); }
};

// A reader of coded data T and its decoder D, linked reader -> decoder. While a record chain holds the
// reader (`accept`), the decoder gets nothing.
template <class R, class D, class T, bool (RecordChain::*Accept)(Provider<T>*)>
class PlayChainReaderDecoder : public PlayChainReaderOnlyBase<R> {
  public:
    PlayChainReaderDecoder(std::unique_ptr<R> reader, const std::wstring& path,
                           const std::wstring& codec_name)
        : PlayChainReaderOnlyBase<R>(std::move(reader), path, codec_name), m_decoder(std::make_unique<D>()) {
        connect<T>(this->m_reader.get(), m_decoder.get());
    }
    ~PlayChainReaderDecoder() override {
        connect<T>(this->m_reader.get(), nullptr);
        m_decoder.reset();
    }
    // A reader that a record chain had taken over (`accept`) and let go is linked back to the decoder.
    Provider<PCMData>* get_provider() override {
        if (!this->m_reader->is_linked()) {
            connect<T>(this->m_reader.get(), m_decoder.get());
        }
        return m_decoder.get();
    }
    bool accept(RecordChain& chain) override { return (chain.*Accept)(this->m_reader.get()); }

  private:
    std::unique_ptr<D> m_decoder;
};

}  // namespace audio
