#pragma once
// The play chain of every format that the program plays (see play_chain.h), and the factory that
// recognises a file by its content, whatever its name says.
#include <memory>
#include <string>

#include "audio/chains/play_chain.h"
#include "audio/codecs/gsm/decoder_gsm.h"
#include "audio/codecs/mp3/decoder_mp3.h"
#include "audio/codecs/msadpcm/decoder_adpcm.h"
#include "audio/formats/mp3/file_reader_mp3.h"
#include "audio/formats/mpc/decoder_mpc.h"
#include "audio/formats/vorbis/decoder_vorbis.h"
#include "audio/formats/wav/file_reader_wav.h"
#include "audio/formats/wma/file_reader_wma.h"

namespace audio {

using PlayChainWAVPCM = PlayChainReaderOnly<FileReaderWAVPCM, &RecordChain::connect_wav_pcm_reader>;
using PlayChainVorbis = PlayChainReaderOnly<DecoderVorbis, &RecordChain::connect_vorbis_reader>;
using PlayChainMPC = PlayChainReaderOnly<DecoderMPC, &RecordChain::connect_mpc_reader>;
using PlayChainWAVADPCM = PlayChainReaderDecoder<FileReaderWAVADPCM, DecoderADPCM, ADPCMData,
                                                 &RecordChain::connect_wav_adpcm_reader>;
using PlayChainWAVGSM =
    PlayChainReaderDecoder<FileReaderWAVGSM, DecoderGSM, GSMData, &RecordChain::connect_wav_gsm_reader>;

// MP3: the title is the ID3v1 tag's when it has one.
class PlayChainMP3
    : public PlayChainReaderDecoder<FileReaderMP3, DecoderMP3, MP3Data, &RecordChain::connect_mp3_reader> {
  public:
    explicit PlayChainMP3(const std::wstring& path);
    // Over a file opened already: the tag is read from it, then the reader takes it.
    PlayChainMP3(os::File file, const std::wstring& path);

  private:
    struct TaggedFile {
        os::File file;
        std::wstring title;  // of the ID3v1 tag
    };
    PlayChainMP3(TaggedFile tagged, const std::wstring& path);
    static TaggedFile with_tag(os::File file);
};

// WMA plays by itself in the media player: no PCM comes out, and nothing can be copied from it.
class PlayChainWMA : public PlayChainReaderOnlyBase<FileReaderWMA> {
  public:
    explicit PlayChainWMA(const std::wstring& path);
    PlayChainWMA(std::unique_ptr<FileReaderWMA> reader, const std::wstring& path);
    Provider<PCMData>* get_provider() override { return m_reader.get(); }
    bool set_paused(bool paused) override { return m_reader->set_paused(paused); }
    bool is_paused() override { return m_reader->is_paused(); }
    bool has_pcm_output() override { return false; }
    bool accept(RecordChain&) override { return false; }
};

// The chain of the first reader, in the order WAV PCM, WAV MS ADPCM, WAV GSM 06.10, Ogg Vorbis, Musepack,
// MP3, that opens the file; null when none does. WMA is not tried (the document makes a PlayChainWMA
// when this gives null). The file is opened once: its head is read, the readers that do not recognise
// it are passed over (FileHead), and the first that may read it takes the open file. Only when that one
// refuses after all do the later ones open the file again.
std::unique_ptr<PlayChain> probe_play_chain(const std::wstring& path);

}  // namespace audio
