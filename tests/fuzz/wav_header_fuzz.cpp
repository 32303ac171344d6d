// Feeds arbitrary bytes to the WAV header model of every variant, and plays what opens through the
// readers and decoders. Whatever the bytes, nothing may crash, divide by zero, overflow or allocate
// without bound, and an accepted header must describe data that lies inside the file.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "audio/codecs/gsm/decoder_gsm.h"
#include "audio/codecs/msadpcm/decoder_adpcm.h"
#include "audio/formats/wav/file_reader_wav.h"
#include "audio/formats/wav/memory_wav_stream.h"
#include "audio/formats/wav/wav_info.h"
#include "audio/pipeline/connect.h"

namespace {

void require(bool condition) {
    if (!condition) {
        std::abort();
    }
}

template <class Info>
void check(const std::vector<uint8_t>& bytes) {
    audio::MemoryWAVStream stream(bytes);
    Info info;
    if (!info.read(stream)) {
        return;
    }
    require(info.block_align > 0);
    require(uint64_t(info.data_offset) + info.data_size <= bytes.size());
    require(info.data_size % info.block_align == 0);
    require(stream.position() == info.data_offset);
    // Rewriting the sizes stays inside the header and the data.
    audio::MemoryWAVStream copy(bytes);
    info.write_sizes(copy);
    require(copy.bytes().size() <= bytes.size() + 1);
}

// Plays the file through a reader (and a decoder), with a seek half way.
template <class Reader, class Decoder, class Data>
void play(const std::vector<uint8_t>& bytes) {
    Reader reader(std::make_unique<audio::MemoryWAVStream>(bytes));
    if (!reader.is_open()) {
        return;
    }
    require(reader.get_length() >= 0);
    reader.seek_seconds(reader.get_length_seconds() / 2);
    reader.units_to_seconds(reader.get_position());
    Decoder decoder;
    audio::connect<Data>(&reader, &decoder);
    size_t total = 0;
    for (int pulls = 0; pulls < 100000; ++pulls) {
        const audio::PCMData block = decoder.get_data(4096);
        if (block.buffer.length() == 0) {
            break;
        }
        total += static_cast<size_t>(block.buffer.length());
    }
    // Coded data never decodes to more than 8 x 4 bytes of PCM per coded byte (ADPCM: 4 bits a sample).
    require(total <= bytes.size() * 32 + 4096);
    audio::connect<Data>(&reader, nullptr);
}

void play_pcm(const std::vector<uint8_t>& bytes) {
    audio::FileReaderWAVPCM reader(std::make_unique<audio::MemoryWAVStream>(bytes));
    size_t total = 0;
    for (;;) {
        const audio::PCMData block = reader.get_data(1000);
        if (block.buffer.length() == 0) {
            break;
        }
        total += static_cast<size_t>(block.buffer.length());
    }
    require(total <= bytes.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<uint8_t> bytes(data, data + size);
    // Random bytes rarely start like a WAV file; give half of the inputs a valid start.
    if (size > 0 && data[0] % 2 == 0 && size >= 12) {
        const char head[] = "RIFF\0\0\0\0WAVE";
        for (int i = 0; i < 12; ++i) {
            if (i < 4 || i >= 8) {
                bytes[i] = static_cast<uint8_t>(head[i]);
            }
        }
        if (size >= 16 && data[0] % 4 == 0) {
            bytes[12] = 'f';
            bytes[13] = 'm';
            bytes[14] = 't';
            bytes[15] = ' ';
        }
    }
    check<audio::WAVInfoPCM>(bytes);
    check<audio::WAVInfoADPCM>(bytes);
    check<audio::WAVInfoGSM>(bytes);
    play_pcm(bytes);
    play<audio::FileReaderWAVADPCM, audio::DecoderADPCM, audio::ADPCMData>(bytes);
    play<audio::FileReaderWAVGSM, audio::DecoderGSM, audio::GSMData>(bytes);
    return 0;
}
