#pragma once
// The RIFF/WAVE header model shared by the WAV readers and writers, with one variant per kind of file we
// handle: PCM (format tag 1), Microsoft ADPCM (tag 2) and GSM 06.10 in WAV49 framing (tag 49).
//
// Reading walks the chunks from offset 12: the first "fmt " chunk gives the format, a "fact" chunk
// before the data gives the coded sample count, and "data" ends the walk with the stream positioned at
// the first data byte. Chunks are skipped by their declared size plus the pad byte of odd sizes, so
// foreign files with 18-byte format chunks or list chunks open as well as our own.
//
// Writing produces our fixed layouts: 44 bytes (PCM), 90 (ADPCM), 60 (GSM). A writer that closes a file
// patches only the size fields (RIFF size, data size, fact count), at the offsets the read found or the
// layout fixes, so that appending to a foreign file never moves its data.
//
// Sizes are bytes, counts are sample frames. Records are used by one thread at a time.
#include <cstdint>
#include <vector>

#include "audio/formats/wav/wav_stream.h"

namespace audio {

enum WAVFormatTag : uint16_t {
    kWAVFormatPCM = 1,
    kWAVFormatADPCM = 2,
    kWAVFormatGSM = 49,
};

struct FileHead;

// The format tag of the first "fmt " chunk, found in a file's head by the same walk as `WAVInfo::read`:
// the tag; kNotWAV when the head proves that no WAV reader opens the file (no RIFF/WAVE header, the data
// before the format, a format chunk too short); kPastTheHead when the walk leaves the head.
constexpr int kNotWAV = -1;
constexpr int kPastTheHead = -2;
int wav_format_tag_in(const FileHead& head);

class WAVInfo {
  public:
    virtual ~WAVInfo() = default;

    int channels = 0;
    int bits_per_sample = 0;
    int sample_rate = 0;
    uint16_t format_tag = 0;
    uint32_t avg_bytes_per_second = 0;
    uint16_t block_align = 0;  // bytes per sample frame (PCM) or per codec block
    uint32_t riff_size = 0;
    uint32_t fmt_size = 0;
    // Bytes of whole blocks in the "data" chunk. When the header says 0 or more than the file holds, or
    // when the data chunk is the file's last and whole blocks follow its stated end (a recording cut
    // short between two rewrites of its header), the rest of the file is taken instead. Chunks behind
    // the data keep the stated size.
    uint32_t data_size = 0;
    uint32_t data_offset = 0;  // file offset of the first data byte
    uint32_t fact_offset = 0;  // file offset of the "fact" sample count, 0 when there is none

    // Reads the header at the stream's start; true when it is a file of this variant with usable
    // parameters. The stream is then at the first data byte.
    bool read(WAVStream& stream);
    // Writes our layout of the header at the stream's current position; true when all of it was written.
    bool write(WAVStream& stream) const;
    // Rewrites the RIFF size, the data size and (where there is one) the fact count in place, after
    // setting riff_size from data_offset and data_size. The stream position is left undefined.
    bool write_sizes(WAVStream& stream);
    // Our layout of the header as bytes (data_offset bytes for a header the writers filled in).
    std::vector<uint8_t> serialize() const;

  protected:
    // Checks the variant's format and reads its part of the format chunk (the bytes after the 16 common
    // ones). `fact` is the fact count, `has_fact` whether a fact chunk came before the data.
    virtual bool read_extra(const uint8_t* extra, uint32_t extra_size, bool has_fact, uint32_t fact) = 0;
    // Appends the variant's part of our layout after the common format fields.
    virtual void write_extra(std::vector<uint8_t>& out) const = 0;
    // The fact count to rewrite when the file has one.
    virtual uint32_t fact_count_value() const { return 0; }
    // The data reaches past its stated size: a fact count written with that size is stale.
    virtual void data_grew() {}
};

class WAVInfoPCM : public WAVInfo {
  protected:
    bool read_extra(const uint8_t* extra, uint32_t extra_size, bool has_fact, uint32_t fact) override;
    void write_extra(std::vector<uint8_t>& out) const override;
};

class WAVInfoADPCM : public WAVInfo {
  public:
    static constexpr uint16_t kFormatTag = kWAVFormatADPCM;
    uint16_t samples_per_block = 1;
    std::vector<int16_t> coefficients;  // pairs: coefficient 1, coefficient 2, ...
    uint32_t fact_count = 0;            // coded sample frames as the file says

    int coefficient_pairs() const { return static_cast<int>(coefficients.size() / 2); }
    // Fills in the seven standard coefficient pairs (new files).
    void set_standard_coefficients();
    // Blocks to play: enough for the fact count, never more than the data holds.
    int block_count() const;
    // Sample frames to play: the fact count, or all the blocks hold when it is 0 or more than that.
    int64_t frame_count() const;

  protected:
    bool read_extra(const uint8_t* extra, uint32_t extra_size, bool has_fact, uint32_t fact) override;
    void write_extra(std::vector<uint8_t>& out) const override;
    uint32_t fact_count_value() const override { return fact_count; }
    void data_grew() override;
};

class WAVInfoGSM : public WAVInfo {
  public:
    static constexpr uint16_t kFormatTag = kWAVFormatGSM;
    uint16_t samples_per_block = 1;
    uint32_t fact_count = 0;

    int block_count() const;
    int64_t frame_count() const;

  protected:
    bool read_extra(const uint8_t* extra, uint32_t extra_size, bool has_fact, uint32_t fact) override;
    void write_extra(std::vector<uint8_t>& out) const override;
    uint32_t fact_count_value() const override { return fact_count; }
    void data_grew() override;
};

}  // namespace audio
