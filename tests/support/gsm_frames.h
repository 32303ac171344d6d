#pragma once
// Converts between the two packings of GSM 06.10 frames, independently of libgsm: the 33-byte frames of
// toast and untoast (a 0xD nibble, then the 76 parameters most significant bit first) and the 65-byte
// WAV49 blocks of WAV files (two frames' parameters, least significant bit first, back to back).
#include "tests/support/wav_files.h"

namespace testing_support {

// An even number of 33-byte frames to 65-byte blocks, and back.
Bytes toast_to_wav49(const Bytes& frames);
Bytes wav49_to_toast(const Bytes& blocks);

}  // namespace testing_support
