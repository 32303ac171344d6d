#pragma once
// What the play-chain and record-chain tests share: a test folder, a record chain fed as the recording
// queue feeds it, and a play chain pulled as the player pulls it.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "audio/chains/play_chain.h"
#include "audio/chains/record_chains.h"
#include "foundation/text_conversion.h"
#include "tests/support/temp_dir.h"

namespace chains_testing {

using testing_support::TempDir;

inline std::wstring wide(const std::string& path) {
    return liba::to_wstring(path.c_str());
}

// All PCM a play chain gives, pulled as the player would.
inline audio::PCMData play_all(audio::PlayChain& chain, std::vector<int16_t>& samples) {
    audio::PCMData format;
    for (int i = 0; i < 1000000; ++i) {
        const audio::PCMData block = chain.get_provider()->get_data(1000);
        if (block.empty()) {
            break;
        }
        format = block;
        const auto* s = reinterpret_cast<const int16_t*>(block.buffer.data());
        samples.insert(samples.end(), s, s + block.buffer.length() / 2);
    }
    return format;
}

// Records the samples through a record chain, pushed in uneven pieces as the recording queue would.
inline bool record(const std::string& path, const std::wstring& codec, const std::vector<int16_t>& samples,
                   int channels, int rate, int bit_rate = 128000, bool append = false) {
    auto chain = audio::create_record_chain(wide(path), codec, channels, 16, rate, bit_rate, append);
    if (!chain) {
        return false;
    }
    EXPECT_EQ(chain->get_codec_name(), codec);
    size_t at = 0;
    for (size_t piece = 777; at < samples.size(); piece = piece * 3 % 2000 + 100) {
        const size_t n = std::min(piece * channels, samples.size() - at);
        const audio::PCMData block(SharedBuffer(static_cast<int>(n * 2), &samples[at]), channels, 16, rate);
        chain->get_consumer()->on_data(block);
        at += n;
    }
    return chain->finish() && chain->get_file_writer()->is_ok();
}

class ChainFactoryTest : public testing::Test {
  protected:
    TempDir m_dir;
};

}  // namespace chains_testing
