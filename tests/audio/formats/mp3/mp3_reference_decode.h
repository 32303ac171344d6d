#pragma once
// libmpg123 as the reference decoder of the MP3 tests. It is linked only into this test executable
// (TLX_HAVE_MPG123, see tests/CMakeLists.txt); without it `available` is false and the tests skip.
#include <cstdint>
#include <vector>

namespace testing_support {

struct ReferenceDecode {
    bool available = false;
    int channels = 0;
    int rate = 0;
    std::vector<int16_t> pcm;  // interleaved
};
ReferenceDecode decode_with_mpg123(const std::vector<uint8_t>& stream);

}  // namespace testing_support
