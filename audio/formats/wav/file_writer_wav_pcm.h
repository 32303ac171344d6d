#pragma once
// The PCM WAV writer (44-byte header); also the encoder face of the PCM record chain.
// Length in bytes of data, as the PCM reader counts.
#include "audio/encoder.h"
#include "audio/formats/wav/file_writer_wav.h"

namespace audio {

class FileWriterWAVPCM : public FileWriterWAV<WAVInfoPCM, PCMData>, public Encoder {
  public:
    // `opener` replaces real files (tests); by default the file is os::File's.
    FileWriterWAVPCM(const std::wstring& path, bool append, WAVStreamOpener opener = nullptr);
    ~FileWriterWAVPCM() override = default;

    int get_length() override;
    // Bytes per second of the header x 8.
    int get_bitrate() override;

  protected:
    bool set_format(const PCMData& block) override;
    void write_data(const PCMData& block) override;

  private:
    int64_t m_frames = 0;
};

}  // namespace audio
