/*
 * Fills in WAV headers for PCM, MS ADPCM and GSM 06.10 and passes their blocks to the shared
 * output, which returns how many whole units it wrote. For an append, a constructor takes its
 * count from the header read off the existing file; otherwise it sets the fields fixed for the
 * kind. The base class calls set_format before it creates a new file, then write_data for each
 * block, with the stage's lock held. The counts kept there feed get_length and the fact chunk.
 */
#include <algorithm>
#include <climits>

#include "audio/codecs/gsm/gsm_codec.h"
#include "audio/codecs/msadpcm/ms_adpcm.h"
#include "audio/formats/wav/file_writer_wav_adpcm.h"
#include "audio/formats/wav/file_writer_wav_gsm.h"
#include "audio/formats/wav/file_writer_wav_pcm.h"

namespace audio {

namespace {

// Header offsets of our own layouts.
constexpr uint32_t kPCMDataOffset = 44;
constexpr uint32_t kADPCMDataOffset = 90;
// Points at the sample count inside the fact chunk: 12 bytes of RIFF header, 8 + 50 of fmt and the
// fact chunk's own 8-byte header make 78. The 4-byte count and the 8-byte data header then lead to
// 90.
constexpr uint32_t kADPCMFactOffset = 78;
constexpr uint32_t kGSMDataOffset = 60;
constexpr uint32_t kGSMFactOffset = 48;

// Lengths past INT_MAX saturate instead of wrapping to a negative number.
int clamp_int(int64_t v) {
    return static_cast<int>(std::clamp<int64_t>(v, 0, INT_MAX));
}

}  // namespace

// --- PCM ----------------------------------------------------------------------------------------------

FileWriterWAVPCM::FileWriterWAVPCM(const std::wstring& path, bool append, WAVStreamOpener opener)
    : FileWriterWAV(path, append, std::move(opener)) {
    if (append) {
        // A zero align gives zero frames instead of a division by zero.
        m_frames = m_header.block_align ? m_header.data_size / m_header.block_align : 0;
    } else {
        m_header.format_tag = kWAVFormatPCM;
        m_header.fmt_size = 16;
        m_header.data_offset = kPCMDataOffset;
    }
}

int FileWriterWAVPCM::get_length() {
    liba::Lock lock(this->stage_lock());
    // Sample widths round up to whole bytes, so 12 bits count as 2. The 64-bit frame count keeps
    // the product from overflowing before the clamp.
    return clamp_int(m_frames * m_header.channels * ((m_header.bits_per_sample + 7) / 8));
}

int FileWriterWAVPCM::get_bitrate() {
    liba::Lock lock(this->stage_lock());
    return clamp_int(int64_t(m_header.avg_bytes_per_second) * 8);
}

bool FileWriterWAVPCM::set_format(const PCMData& block) {
    const int align = block.channels * ((block.bits_per_sample + 7) / 8);
    // The header stores the align in 16 bits. A refusal leaves the header untouched and no file
    // made, so the next block is tried as the first.
    if (align <= 0 || align > 0xFFFF || block.sample_rate <= 0) {
        return false;
    }
    m_header.channels = block.channels;
    m_header.bits_per_sample = block.bits_per_sample;
    m_header.sample_rate = block.sample_rate;
    m_header.block_align = static_cast<uint16_t>(align);
    // 16-bit stereo at 44100 Hz has an align of 4 and gives 176400. The output also derives from
    // this rate how often it refreshes the sizes on disk.
    m_header.avg_bytes_per_second = static_cast<uint32_t>(int64_t(align) * block.sample_rate);
    return true;
}

void FileWriterWAVPCM::write_data(const PCMData& block) {
    if (block.channels != m_header.channels || block.bits_per_sample != m_header.bits_per_sample ||
        block.sample_rate != m_header.sample_rate) {
        return;
    }
    // A frame cut by the end of the block is completed by the next one.
    m_frames += m_output.write_units(block.buffer.data(), block.buffer.length(), m_header.block_align);
}

// --- MS ADPCM -----------------------------------------------------------------------------------------

FileWriterWAVADPCM::FileWriterWAVADPCM(const std::wstring& path, bool append, WAVStreamOpener opener)
    : FileWriterWAV(path, append, std::move(opener)) {
    if (append) {
        m_blocks = static_cast<int>(m_header.data_size / std::max<uint32_t>(1, m_header.block_align));
        // The partly filled last block of the old recording now lies inside the data; count it whole.
        m_header.fact_count = static_cast<uint32_t>(m_blocks) * m_header.samples_per_block;
    } else {
        m_header.format_tag = kWAVFormatADPCM;
        m_header.bits_per_sample = 4;
        // 18 bytes of common fields, 2 for the samples per block, 2 for the number of pairs and 7
        // pairs of 4 bytes.
        m_header.fmt_size = 50;
        m_header.data_offset = kADPCMDataOffset;
        m_header.fact_offset = kADPCMFactOffset;
        m_header.set_standard_coefficients();
    }
}

int FileWriterWAVADPCM::get_length() {
    liba::Lock lock(this->stage_lock());
    return m_blocks;
}

bool FileWriterWAVADPCM::set_format(const ADPCMData& block) {
    // Zero marks a block that cannot be stored; the test below returns before it could become a
    // divisor.
    const int spb = block.bits_per_sample == 4 && block.block_align <= msadpcm::kMaxBlockAlign
                        ? msadpcm::samples_per_block(block.block_align, block.channels)
                        : 0;
    if (spb == 0 || block.sample_rate <= 0) {
        return false;
    }
    m_header.channels = block.channels;
    m_header.sample_rate = block.sample_rate;
    m_header.block_align = static_cast<uint16_t>(block.block_align);
    m_header.samples_per_block = static_cast<uint16_t>(spb);
    // Multiplied in 64 bits before dividing: 256-byte blocks of 500 samples at 8000 Hz give 4096.
    m_header.avg_bytes_per_second =
        static_cast<uint32_t>(int64_t(block.block_align) * block.sample_rate / spb);
    return true;
}

void FileWriterWAVADPCM::write_data(const ADPCMData& block) {
    if (block.channels != m_header.channels || block.bits_per_sample != 4 ||
        block.sample_rate != m_header.sample_rate || block.block_align != m_header.block_align) {
        return;
    }
    // Counts blocks completed by this call, including one begun in an earlier call, so the fact
    // count grows only with data that is in the file.
    const uint32_t written =
        m_output.write_units(block.buffer.data(), block.buffer.length(), m_header.block_align);
    m_blocks += static_cast<int>(written);
    m_header.fact_count += written * m_header.samples_per_block;
}

// --- GSM 06.10 ----------------------------------------------------------------------------------------

FileWriterWAVGSM::FileWriterWAVGSM(const std::wstring& path, bool append, WAVStreamOpener opener)
    : FileWriterWAV(path, append, std::move(opener)) {
    if (append) {
        m_blocks = static_cast<int>(m_header.data_size / GSMCodec::kBlockBytes);
        m_header.fact_count = static_cast<uint32_t>(m_blocks) * GSMCodec::kSamplesPerBlock;
    } else {
        m_header.format_tag = kWAVFormatGSM;
        m_header.channels = 1;
        m_header.sample_rate = GSMCodec::kSampleRate;
        m_header.bits_per_sample = 0;
        m_header.block_align = GSMCodec::kBlockBytes;
        // 65-byte blocks of 320 samples at 8000 Hz: 65 * 8000 / 320.
        m_header.avg_bytes_per_second = 1625;
        m_header.samples_per_block = GSMCodec::kSamplesPerBlock;
        m_header.fmt_size = 20;
        m_header.data_offset = kGSMDataOffset;
        m_header.fact_offset = kGSMFactOffset;
    }
}

int FileWriterWAVGSM::get_length() {
    liba::Lock lock(this->stage_lock());
    return m_blocks;
}

// Input need not end on a block boundary: 100 bytes count one block and leave 35 held in the
// output, and 30 more complete the second.
void FileWriterWAVGSM::write_data(const GSMData& block) {
    const uint32_t written =
        m_output.write_units(block.buffer.data(), block.buffer.length(), GSMCodec::kBlockBytes);
    m_blocks += static_cast<int>(written);
    m_header.fact_count += written * GSMCodec::kSamplesPerBlock;
}

}  // namespace audio
