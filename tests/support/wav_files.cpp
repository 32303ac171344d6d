/*
 * Makes WAV material for tests and takes it apart again. A generated signal becomes little-endian
 * bytes, which are wrapped into a file image from chunks or handed to python3; on the way back, a
 * chunk's body or python3's frames turn into samples again. The functions share no state and pass
 * everything by value or through files at the given paths. The outside programs report through
 * their exit codes, so their callers must check the result before using a file.
 */
#include "tests/support/wav_files.h"

#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>

#include "tests/support/outside_tool.h"

namespace testing_support {

// A file that cannot be opened gives empty bytes, just as an empty file does.
Bytes read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void write_file(const std::string& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::vector<int16_t> test_signal(int frames, int channels, int sample_rate, int variant) {
    // The variant is the seed, so the noise repeats exactly from run to run; it also shifts the
    // first tone below.
    std::mt19937 random(static_cast<unsigned>(variant));
    std::uniform_int_distribution<int> noise(-600, 600);
    std::vector<int16_t> out;
    out.reserve(static_cast<size_t>(frames) * channels);
    const double pi = 3.14159265358979323846;
    for (int i = 0; i < frames; ++i) {
        const double t = static_cast<double>(i) / sample_rate;
        for (int ch = 0; ch < channels; ++ch) {
            // With variant 1, channel 0 gets 221 and 1870 Hz and channel 1 gets 441 and 2180 Hz,
            // so swapped channels show up.
            const double f1 = 220.0 * (ch + 1) + variant;
            const double f2 = 1870.0 + 310.0 * ch;
            // A slow swell makes loud and quiet stretches alternate.
            const double swell = 0.55 + 0.45 * std::sin(2 * pi * 1.3 * t);
            // The swell runs from 0.10 to 1.00, so the sum peaks below 14000 + 7000 + 600 = 21600
            // and the clamp further down is only a guard for larger amplitudes.
            double v = swell * (14000.0 * std::sin(2 * pi * f1 * t) + 7000.0 * std::sin(2 * pi * f2 * t));
            v += noise(random);
            out.push_back(static_cast<int16_t>(std::lround(std::fmax(-32768.0, std::fmin(32767.0, v)))));
        }
    }
    return out;
}

Bytes to_bytes(const std::vector<int16_t>& samples) {
    Bytes out(samples.size() * 2);
    for (size_t i = 0; i < samples.size(); ++i) {
        // Unsigned first, so that the shift works on plain bits: -2 becomes 0xFFFE and is stored
        // as FE FF.
        const auto v = static_cast<uint16_t>(samples[i]);
        out[2 * i] = static_cast<uint8_t>(v & 0xFF);
        out[2 * i + 1] = static_cast<uint8_t>(v >> 8);
    }
    return out;
}

std::vector<int16_t> to_samples(const Bytes& bytes) {
    // A last odd byte is dropped: five bytes give two samples.
    std::vector<int16_t> out(bytes.size() / 2);
    for (size_t i = 0; i < out.size(); ++i) {
        out[i] = static_cast<int16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
    }
    return out;
}

namespace {

// RIFF numbers are stored low byte first, whatever the byte order of the machine.
void put16(Bytes& out, uint32_t v) {
    out.push_back(static_cast<uint8_t>(v & 0xFF));
    out.push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
}
void put32(Bytes& out, uint32_t v) {
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}
uint32_t get32(const uint8_t* p) {
    // Each byte is widened before its shift; a top byte of 0x80 or more would not fit a signed
    // int.
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

}  // namespace

Bytes riff_file(const std::vector<Chunk>& chunks) {
    Bytes body;
    for (const Chunk& c : chunks) {
        body.insert(body.end(), c.id.begin(), c.id.end());
        // The size field leaves out the padding: a 3-byte body is recorded as 3 but takes 4 bytes.
        put32(body, static_cast<uint32_t>(c.body.size()));
        body.insert(body.end(), c.body.begin(), c.body.end());
        if (c.body.size() % 2 != 0) {
            body.push_back(0);
        }
    }
    Bytes out = {'R', 'I', 'F', 'F'};
    // The 4 counts "WAVE"; "RIFF" and this field are not counted. A 16-byte "fmt " and an empty
    // "data" chunk give 24 + 8 + 4 = 36.
    put32(out, static_cast<uint32_t>(body.size() + 4));
    out.insert(out.end(), {'W', 'A', 'V', 'E'});
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

Bytes pcm_fmt(int format_tag, int channels, int rate, int bits, int block_align) {
    // A negative value asks for the usual alignment: 2 channels of 12 bits take 2 bytes each, so
    // 4. Zero is kept as given, for crafted headers.
    if (block_align < 0) {
        block_align = channels * ((bits + 7) / 8);
    }
    Bytes out;
    put16(out, static_cast<uint32_t>(format_tag));
    put16(out, static_cast<uint32_t>(channels));
    put32(out, static_cast<uint32_t>(rate));
    put32(out, static_cast<uint32_t>(rate * block_align));
    put16(out, static_cast<uint32_t>(block_align));
    put16(out, static_cast<uint32_t>(bits));
    return out;
}

Bytes find_chunk(const Bytes& file, const std::string& id) {
    // Starts behind "RIFF", the size and "WAVE", none of which is checked.
    size_t pos = 12;
    while (pos + 8 <= file.size()) {
        const uint32_t size = get32(file.data() + pos + 4);
        // Four bytes are compared, so an id needs its trailing space, as in "fmt ".
        if (std::memcmp(file.data() + pos, id.data(), 4) == 0) {
            // A chunk that claims more than the file holds gives what is there.
            const size_t end = std::min(file.size(), pos + 8 + size);
            return Bytes(file.begin() + static_cast<long>(pos + 8), file.begin() + static_cast<long>(end));
        }
        pos += 8 + size + (size & 1);
    }
    return {};
}

bool python_write_wav(const std::string& path, int channels, int bytes_per_sample, int rate,
                      const Bytes& data) {
    const std::string script =
        "import sys, wave\n"
        "w = wave.open(sys.argv[1], 'wb')\n"
        "w.setnchannels(int(sys.argv[2])); w.setsampwidth(int(sys.argv[3])); "
        "w.setframerate(int(sys.argv[4]))\n"
        "w.writeframes(sys.stdin.buffer.read()); w.close()\n";
    const std::string input(data.begin(), data.end());
    return run_tool({"python3", "-c", script, path, std::to_string(channels),
                     std::to_string(bytes_per_sample), std::to_string(rate)},
                    input)
               .exit_code == 0;
}

PythonWav python_read_wav(const std::string& path) {
    const std::string script =
        "import sys, wave\n"
        "w = wave.open(sys.argv[1], 'rb')\n"
        "n = w.getnframes(); d = w.readframes(n)\n"
        "sys.stdout.write('%d %d %d %d\\n' % (w.getnchannels(), w.getsampwidth(), w.getframerate(), n))\n"
        "sys.stdout.flush(); sys.stdout.buffer.write(d)\n";
    const ToolResult r = run_tool({"python3", "-c", script, path});
    PythonWav out;
    // The first newline ends the text line with the four numbers; later ones belong to the sample
    // bytes.
    const size_t eol = r.output.find('\n');
    if (r.exit_code != 0 || eol == std::string::npos) {
        return out;
    }
    std::istringstream head(r.output.substr(0, eol));
    head >> out.channels >> out.sample_width >> out.rate >> out.frames;
    out.data.assign(r.output.begin() + static_cast<long>(eol + 1), r.output.end());
    // Set last, so a header that did not parse as four numbers leaves ok false.
    out.ok = static_cast<bool>(head);
    return out;
}

bool sfconvert_to_adpcm(const std::string& in, const std::string& out) {
    return run_tool({"sfconvert", in, out, "format", "wave", "compression", "msadpcm"}).exit_code == 0;
}

bool sfconvert_to_pcm16(const std::string& in, const std::string& out) {
    return run_tool(
               {"sfconvert", in, out, "format", "wave", "compression", "none", "integer", "16", "2scomp"})
               .exit_code == 0;
}

}  // namespace testing_support
