#pragma once
// The GSM 06.10 WAV writer (60-byte header, 65-byte WAV49 blocks, 8000 Hz mono). Length in blocks.
#include "audio/formats/wav/file_writer_wav.h"

namespace audio {

class FileWriterWAVGSM : public FileWriterWAV<WAVInfoGSM, GSMData> {
  public:
    FileWriterWAVGSM(const std::wstring& path, bool append, WAVStreamOpener opener = nullptr);
    ~FileWriterWAVGSM() override = default;

    int get_length() override;

  protected:
    bool set_format(const GSMData&) override { return true; }
    void write_data(const GSMData& block) override;

  private:
    int m_blocks = 0;
};

}  // namespace audio
