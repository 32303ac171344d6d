/*
 * Hands out the sample data of a WAV stream as records, either pulled with get_data or pushed on
 * in pieces by push_units. The PCM reader counts positions in bytes, kept at whole sample frames;
 * the block reader for ADPCM and GSM counts whole compressed blocks. Both read the header first
 * and take format and length from it. The position member and the stream's own position must move
 * together, so seeks and partial block reads set both. The push methods release the lock before
 * passing a record on.
 */
#include "audio/formats/wav/file_reader_wav.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "audio/formats/wav/file_wav_stream.h"
#include "foundation/lock.h"

namespace audio {

namespace {

// PCM frames handed on per push, and the largest read position an int can hold.
constexpr int kPushFrames = 5000;

int clamp_int(double v) {
    // NaN is the only value unequal to itself. It has to go before the clamp, which would let it
    // through to a cast with no defined result.
    if (!(v == v)) {
        return 0;  // NaN
    }
    return static_cast<int>(std::clamp(v, static_cast<double>(INT_MIN), static_cast<double>(INT_MAX)));
}

int clamp_int(int64_t v) {
    return static_cast<int>(std::clamp<int64_t>(v, INT_MIN, INT_MAX));
}

int bitrate_of(const WAVInfo& h) {
    // Widened before multiplying: 300,000,000 bytes per second would be 2.4 billion bits, which is
    // capped at INT_MAX.
    return clamp_int(int64_t(h.avg_bytes_per_second) * 8);
}

// The two overloads let the block template call one name and get the record type that matches its
// header. The frames field is left alone here; get_data sets it for the last block.
ADPCMData make_record(const WAVInfoADPCM& header, const SharedBuffer& bytes) {
    ADPCMData out;
    out.buffer = bytes;
    out.channels = header.channels;
    out.bits_per_sample = header.bits_per_sample;
    out.sample_rate = header.sample_rate;
    out.block_align = header.block_align;
    return out;
}

GSMData make_record(const WAVInfoGSM&, const SharedBuffer& bytes) {
    GSMData out;
    out.buffer = bytes;
    return out;
}

}  // namespace

void FileReaderWAV::take_stream_format(const WAVInfo& header) {
    m_channels = header.channels;
    m_rate = header.sample_rate;
    m_bitrate = bitrate_of(header);
}

std::unique_ptr<WAVStream> FileReaderWAV::open_file(const std::wstring& path) {
    return std::make_unique<FileWAVStream>(path, 0);
}

// --- PCM ----------------------------------------------------------------------------------------------

FileReaderWAVPCM::FileReaderWAVPCM(const std::wstring& path) : FileReaderWAVPCM(open_file(path)) {}

FileReaderWAVPCM::FileReaderWAVPCM(std::unique_ptr<WAVStream> stream) : FileReaderWAV(std::move(stream)) {
    // The header is read only when there is a stream. No seek follows, so the first get_data
    // relies on the header read leaving the stream at the start of the sample data.
    m_open = m_stream != nullptr && m_header.read(*m_stream);
    take_stream_format(m_header);
    if (m_open) {
        // Positions are ints: a data chunk beyond 2 GiB plays its first 2 GiB.
        const uint32_t usable = std::min<uint32_t>(m_header.data_size, INT_MAX);
        // A trailing partial frame is left out: 1003 bytes at block_align 4 give a length of 1000.
        // Later calls rely on this length being a multiple of block_align.
        m_length = static_cast<int>(usable - usable % m_header.block_align);
    }
}

PCMData FileReaderWAVPCM::get_data(int maximum) {
    liba::Lock lock(m_lock);
    if (!m_open || maximum <= 0) {
        return PCMData();
    }
    // maximum counts sample frames while position and length count bytes: 5000 frames of 4 bytes
    // ask for 20000, but only 1000 are taken if that is what remains. All terms are multiples of
    // block_align, so no frame is split.
    const int n =
        static_cast<int>(std::min<int64_t>(int64_t(maximum) * m_header.block_align, m_length - m_position));
    if (n <= 0) {
        return PCMData();
    }
    SharedBuffer bytes = SharedBuffer::create_sized(n);
    if (m_stream->read(bytes.writable_data(), n) != n) {
        // A short read ends the data here; the position stays at the last whole read.
        m_stream->seek(m_header.data_offset + static_cast<uint32_t>(m_position));
        return PCMData();
    }
    m_position += n;
    PCMData out;
    out.buffer = bytes;
    out.channels = m_header.channels;
    out.bits_per_sample = m_header.bits_per_sample;
    out.sample_rate = m_header.sample_rate;
    return out;
}

bool FileReaderWAVPCM::is_open() {
    liba::Lock lock(m_lock);
    return m_open;
}

bool FileReaderWAVPCM::is_finished() {
    liba::Lock lock(m_lock);
    return !m_open || m_position >= m_length;
}

int FileReaderWAVPCM::get_bits_per_sample() {
    liba::Lock lock(m_lock);
    return m_header.bits_per_sample;
}

int FileReaderWAVPCM::seconds_to_units(double seconds) {
    liba::Lock lock(m_lock);
    // Truncating to whole frames before scaling keeps the result on a frame boundary: 0.00013 s at
    // 44100 Hz is 5.7 frames, so 5 frames or 20 bytes. Scaling first would give 22, inside a
    // frame.
    const double frames = std::trunc(m_header.sample_rate * seconds);
    return clamp_int(frames * m_header.block_align);
}

double FileReaderWAVPCM::units_to_seconds(int units) {
    liba::Lock lock(m_lock);
    if (m_header.block_align == 0 || m_header.sample_rate == 0) {
        return 0.0;
    }
    // Units are bytes: 176400 with 4-byte frames at 44100 Hz is one second.
    return static_cast<double>(units) / m_header.block_align / m_header.sample_rate;
}

int FileReaderWAVPCM::get_length() {
    liba::Lock lock(m_lock);
    return m_length;
}

int FileReaderWAVPCM::get_position() {
    liba::Lock lock(m_lock);
    return m_position;
}

void FileReaderWAVPCM::set_position(int units) {
    liba::Lock lock(m_lock);
    if (!m_open) {
        return;
    }
    // Rounds down to a frame start: 1003 becomes 1000 with 4-byte frames. Negative values end at
    // 0, and the upper limit is itself a frame boundary.
    m_position = std::clamp(units - units % m_header.block_align, 0, m_length);
    m_stream->seek(m_header.data_offset + static_cast<uint32_t>(m_position));
}

bool FileReaderWAVPCM::push_seconds(double seconds) {
    return push_units(seconds_to_units(seconds));
}

// Pushes the given number of bytes in pieces: 48000 bytes of 4-byte frames go out as 5000, 5000
// and 2000 frames. A remainder smaller than a frame is ignored, and zero or less succeeds without
// pushing. False can come after some pieces have already been passed on, when the data ends early.
bool FileReaderWAVPCM::push_units(int units) {
    int align = 0;
    {
        liba::Lock lock(m_lock);
        if (!m_open || m_header.block_align == 0) {
            return false;
        }
        align = m_header.block_align;
    }
    int frames = units / align;
    while (frames > 0) {
        const PCMData block = get_data(std::min(frames, kPushFrames));
        if (block.buffer.length() == 0) {
            return false;
        }
        push(block);
        // Counts what was really delivered, since get_data may return fewer frames than asked for
        // near the end.
        frames -= block.buffer.length() / align;
    }
    return true;
}

// --- ADPCM and GSM -------------------------------------------------------------------------------------

template <class Header, class Data, int kPiece>
FileReaderWAVBlocks<Header, Data, kPiece>::FileReaderWAVBlocks(std::unique_ptr<WAVStream> stream)
    : FileReaderWAV(std::move(stream)) {
    m_open = m_stream != nullptr && m_header.read(*m_stream);
    take_stream_format(m_header);
    if (m_open) {
        m_length = m_header.block_count();
    }
}

template <class Header, class Data, int kPiece>
Data FileReaderWAVBlocks<Header, Data, kPiece>::get_data(int maximum) {
    liba::Lock lock(m_lock);
    const int n = std::min(maximum, m_length - m_block);
    if (!m_open || n <= 0) {
        return Data();
    }
    const int align = m_header.block_align;
    SharedBuffer bytes = SharedBuffer::create_sized(n * align);
    // A failed read counts as 0 bytes. Unlike the PCM reader, this one keeps the whole blocks of a
    // short read: three and a half blocks received give three.
    const int got = std::max(0, m_stream->read(bytes.writable_data(), n * align));
    const int whole = got / align;
    m_block += whole;
    if (got != whole * align) {
        // A short read inside a block: the next read starts at the boundary after the last whole one.
        m_stream->seek(m_header.data_offset + static_cast<uint32_t>(m_block) * align);
    }
    if (whole == 0) {
        return Data();
    }
    Data out = make_record(m_header, SharedBuffer::slice(bytes, 0, whole * align));
    if (m_block == m_length) {
        // The last block: only the file's sample count of it is sound.
        const int64_t spb = m_header.samples_per_block;
        // Samples in the blocks before this record. With 10 blocks of 500 samples and a frame
        // count of 4800, a final pull of 3 blocks has 3500 before it, so 1300 of its 1500 samples
        // are valid.
        const int64_t before = int64_t(m_length - whole) * spb;
        out.frames = static_cast<int>(std::clamp<int64_t>(m_header.frame_count() - before, 0, whole * spb));
    }
    return out;
}

template <class Header, class Data, int kPiece>
bool FileReaderWAVBlocks<Header, Data, kPiece>::is_open() {
    liba::Lock lock(m_lock);
    return m_open;
}

template <class Header, class Data, int kPiece>
bool FileReaderWAVBlocks<Header, Data, kPiece>::is_finished() {
    liba::Lock lock(m_lock);
    return !m_open || m_block >= m_length;
}

template <class Header, class Data, int kPiece>
int FileReaderWAVBlocks<Header, Data, kPiece>::seconds_to_units(double seconds) {
    liba::Lock lock(m_lock);
    if (m_header.samples_per_block == 0) {
        return 0;
    }
    // Rounds down to a whole block, as decoding can start only there: at 8000 Hz and 320 samples
    // per block, 1.03 s is 25.75 blocks and becomes 25.
    return clamp_int(m_header.sample_rate * seconds / m_header.samples_per_block);
}

template <class Header, class Data, int kPiece>
double FileReaderWAVBlocks<Header, Data, kPiece>::units_to_seconds(int units) {
    liba::Lock lock(m_lock);
    if (m_header.sample_rate == 0) {
        return 0.0;
    }
    // The end of the last block is no sound: the length in seconds is the file's sample count.
    const int64_t frames = std::min(int64_t(units) * m_header.samples_per_block, m_header.frame_count());
    return static_cast<double>(frames) / m_header.sample_rate;
}

template <class Header, class Data, int kPiece>
int FileReaderWAVBlocks<Header, Data, kPiece>::get_length() {
    liba::Lock lock(m_lock);
    return m_length;
}

template <class Header, class Data, int kPiece>
int FileReaderWAVBlocks<Header, Data, kPiece>::get_position() {
    liba::Lock lock(m_lock);
    return m_block;
}

template <class Header, class Data, int kPiece>
void FileReaderWAVBlocks<Header, Data, kPiece>::set_position(int units) {
    liba::Lock lock(m_lock);
    const int block = std::clamp(units, 0, m_length);
    // No seek is needed for the current block, because get_data returns the stream to a block
    // boundary after a partial one.
    if (!m_open || block == m_block) {
        return;
    }
    m_block = block;
    m_stream->seek(m_header.data_offset + static_cast<uint32_t>(m_block) * m_header.block_align);
}

template <class Header, class Data, int kPiece>
bool FileReaderWAVBlocks<Header, Data, kPiece>::push_seconds(double seconds) {
    {
        liba::Lock lock(m_lock);
        // seconds_to_units gives 0 in this case, which push_units would report as success on an
        // open reader.
        if (m_header.samples_per_block == 0) {
            return false;
        }
    }
    return push_units(seconds_to_units(seconds));
}

template <class Header, class Data, int kPiece>
bool FileReaderWAVBlocks<Header, Data, kPiece>::push_units(int units) {
    int align = 0;
    {
        liba::Lock lock(m_lock);
        if (!m_open) {
            return false;
        }
        align = m_header.block_align;
    }
    while (units > 0) {
        // kPiece limits the blocks per record: 12 ADPCM blocks go out as 5, 5 and 2.
        const Data block = get_data(std::min(units, kPiece));
        if (block.buffer.length() == 0) {
            return false;
        }
        this->push(block);
        units -= block.buffer.length() / align;
    }
    return true;
}

// The member bodies are in this source file, so other sources can link only to the versions
// instantiated here. Another block format needs its own line and a make_record overload.
template class FileReaderWAVBlocks<WAVInfoADPCM, ADPCMData, 5>;
template class FileReaderWAVBlocks<WAVInfoGSM, GSMData, 10>;

}  // namespace audio
