#pragma once
// The MS ADPCM WAV writer (90-byte header with the seven standard coefficient pairs and a fact chunk).
// Length in blocks, as the ADPCM reader counts.
#include "audio/formats/wav/file_writer_wav.h"

namespace audio {

class FileWriterWAVADPCM : public FileWriterWAV<WAVInfoADPCM, ADPCMData> {
  public:
    FileWriterWAVADPCM(const std::wstring& path, bool append, WAVStreamOpener opener = nullptr);
    ~FileWriterWAVADPCM() override = default;

    int get_length() override;

  protected:
    bool set_format(const ADPCMData& block) override;
    void write_data(const ADPCMData& block) override;

  private:
    int m_blocks = 0;
};

}  // namespace audio
