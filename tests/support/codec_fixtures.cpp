/*
 * Turns a generated signal into a WAV file, runs command-line encoders and decoders on it as
 * separate processes, and compares the samples. A usual path is write_test_wav, an encoder, the
 * matching decoder, then wav_samples on the decoded file. The tools must be installed, and their
 * success is judged by exit code alone.
 */
#include "tests/support/codec_fixtures.h"

#include <algorithm>
#include <cstdlib>

#include "tests/support/outside_tool.h"
#include "tests/support/wav_files.h"

namespace testing_support {

std::vector<int16_t> write_test_wav(const std::string& path, int frames, int channels, int rate) {
    const std::vector<int16_t> signal = test_signal(frames, channels, rate);
    write_file(path, riff_file({{"fmt ", pcm_fmt(1, channels, rate, 16)}, {"data", to_bytes(signal)}}));
    return signal;
}

std::vector<int16_t> wav_samples(const std::string& path) {
    return to_samples(find_chunk(read_file(path), "data"));
}

bool run_oggenc(const std::string& wav, const std::string& ogg) {
    return run_tool({"oggenc", "-Q", "-o", ogg, wav}).exit_code == 0;
}

bool run_oggdec(const std::string& ogg, const std::string& wav) {
    return run_tool({"oggdec", "-Q", "-o", wav, ogg}).exit_code == 0;
}

bool run_mpcenc(const std::string& wav, const std::string& mpc) {
    return run_tool({"mpcenc", "--silent", "--overwrite", wav, mpc}).exit_code == 0;
}

bool run_mpcdec(const std::string& mpc, const std::string& wav) {
    return run_tool({"mpcdec", mpc, wav}).exit_code == 0;
}

// `b_from` skips leading samples of `b`, such as a decoder's delay: with 2, a[0] is compared with
// b[2]. Runs that do not overlap give 0, so callers must check the lengths themselves.
int max_sample_difference(const std::vector<int16_t>& a, const std::vector<int16_t>& b, size_t b_from) {
    int worst = 0;
    for (size_t i = 0; i < a.size() && b_from + i < b.size(); ++i) {
        worst = std::max(worst, std::abs(int(a[i]) - int(b[b_from + i])));
    }
    return worst;
}

}  // namespace testing_support
