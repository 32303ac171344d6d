#pragma once
// The record chains of each codec: PCM straight into a WAV writer, and an encoder in front of its writer
// for MS ADPCM, GSM 06.10 and MP3 (see record_chain.h for the contract), and the one factory that makes
// them (its twin for playing is probe_play_chain, play_chains.h).
#include <memory>
#include <string>

#include "audio/chains/record_chain.h"
#include "audio/codecs/gsm/encoder_gsm.h"
#include "audio/codecs/mp3/encoder_mp3.h"
#include "audio/codecs/msadpcm/encoder_adpcm.h"
#include "audio/formats/mp3/file_writer_mp3.h"
#include "audio/formats/wav/file_writer_wav_adpcm.h"
#include "audio/formats/wav/file_writer_wav_gsm.h"
#include "audio/formats/wav/file_writer_wav_pcm.h"
#include "audio/pipeline/connect.h"

namespace audio {

// PCM goes straight into the WAV writer, which is also the encoder face (bit rate from the header).
class RecordChainWAV : public RecordChain {
  public:
    RecordChainWAV(const std::wstring& path, bool append);
    ~RecordChainWAV() override;

    Encoder* get_encoder() override { return m_writer.get(); }
    Consumer<PCMData>* get_consumer() override { return m_writer.get(); }
    FileWriter* get_file_writer() override { return m_writer.get(); }
    std::wstring get_codec_name() override;
    bool connect_wav_pcm_reader(Provider<PCMData>* reader) override;
    bool finish() override;

  private:
    std::unique_ptr<FileWriterWAVPCM> m_writer;
    Provider<PCMData>* m_linked_reader = nullptr;
    bool m_finished = false;
    bool m_result = false;
};

// An encoder E (a consumer of PCM and a provider of the writer's data) in front of a writer W; a reader
// of R's data (R's provider face) can be linked straight to the writer.
template <class E, class W, class Data>
class RecordChainBase : public RecordChain {
  public:
    RecordChainBase(std::unique_ptr<E> encoder, const std::wstring& path, const std::wstring& codec_name,
                    bool append)
        : m_writer(std::make_unique<W>(path, append)),
          m_encoder(std::move(encoder)),
          m_codec_name(codec_name) {
        connect<Data>(m_encoder.get(), m_writer.get());
    }

    ~RecordChainBase() override {
        finish();
        if (m_linked_reader != nullptr) {
            connect<Data>(m_linked_reader, nullptr);
        }
        connect<Data>(m_encoder.get(), nullptr);
        m_encoder.reset();
        m_writer.reset();
    }

    Encoder* get_encoder() override { return m_encoder.get(); }
    Consumer<PCMData>* get_consumer() override { return m_encoder.get(); }
    FileWriter* get_file_writer() override { return m_writer.get(); }
    std::wstring get_codec_name() override { return m_codec_name; }

    bool finish() override {
        if (!m_finished) {
            m_finished = true;
            m_encoder->finish();  // pushes the last block while the writer is still linked
            m_result = m_writer->close();
        }
        return m_result;
    }

  protected:
    E& encoder() { return *m_encoder; }
    W& writer() { return *m_writer; }
    bool link_reader(Provider<Data>* reader) {
        if (reader == nullptr) {
            return false;
        }
        connect<Data>(reader, m_writer.get());
        m_linked_reader = reader;
        return true;
    }

  private:
    std::unique_ptr<W> m_writer;
    std::unique_ptr<E> m_encoder;
    std::wstring m_codec_name;
    Provider<Data>* m_linked_reader = nullptr;
    bool m_finished = false;
    bool m_result = false;
};

// The file of an MP3 chain is not fine when the encoder dropped blocks it had no engine for: the
// recording misses them, so the writer face and finish say so. The writer holds one second of the
// stream at most: a recording killed at any moment keeps all but about its last second.
class RecordChainMP3 : public RecordChainBase<EncoderMP3, FileWriterMP3, MP3Data> {
  public:
    RecordChainMP3(std::unique_ptr<EncoderMP3> encoder, const std::wstring& path,
                   const std::wstring& codec_name, bool append)
        : RecordChainBase(std::move(encoder), path, codec_name, append), m_file_face(*this) {
        writer().hold_at_most(this->encoder().get_bitrate() / 8);
    }
    ~RecordChainMP3() override { finish(); }

    FileWriter* get_file_writer() override { return &m_file_face; }
    bool connect_mp3_reader(Provider<MP3Data>* reader) override { return link_reader(reader); }
    bool finish() override {
        const bool written = RecordChainBase::finish();
        return written && encoder().is_ok();
    }

  private:
    class FileFace : public FileWriter {
      public:
        explicit FileFace(RecordChainMP3& chain) : m_chain(chain) {}
        bool is_ok() override { return m_chain.writer().is_ok() && m_chain.encoder().is_ok(); }
        int get_length() override { return m_chain.writer().get_length(); }
        void write_held() override { m_chain.writer().write_held(); }
        int write_error() override { return m_chain.writer().write_error(); }

      private:
        RecordChainMP3& m_chain;
    };
    FileFace m_file_face;
};

class RecordChainADPCM : public RecordChainBase<EncoderADPCM, FileWriterWAVADPCM, ADPCMData> {
  public:
    using RecordChainBase::RecordChainBase;
    bool connect_wav_adpcm_reader(Provider<ADPCMData>* reader) override { return link_reader(reader); }
};

class RecordChainGSM : public RecordChainBase<EncoderGSM, FileWriterWAVGSM, GSMData> {
  public:
    using RecordChainBase::RecordChainBase;
    bool connect_wav_gsm_reader(Provider<GSMData>* reader) override { return link_reader(reader); }
};

// The record chain for a codec name ("PCM", "mp3", "ADPCM", "GSM"; exactly so), writing to the path new
// or appended; null for any other name. `bit_rate` (bits per second) is for MP3; channels, bits and rate
// are not used: the writers take the format from the first block.
std::unique_ptr<RecordChain> create_record_chain(const std::wstring& path, const std::wstring& codec_name,
                                                 int channels, int bits_per_sample, int sample_rate,
                                                 int bit_rate, bool append);

}  // namespace audio
