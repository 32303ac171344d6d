#pragma once
// Window of the polyphase filterbank (ISO/IEC 11172-3, Tables B.3 and C.1).
#include <cstdint>

// D[i] x 65536 for i = 0 to 256; D[512 - i] = D[i] for i a multiple of 64, else -D[i].
extern const int32_t kMp3SynthesisWindow[257];

// D[i] x 65536 for any i from 0 to 511.
inline int32_t mp3_window_d(int i) {
    if (i <= 256) {
        return kMp3SynthesisWindow[i];
    }
    const int mirror = 512 - i;
    return (i % 64 == 0) ? kMp3SynthesisWindow[mirror] : -kMp3SynthesisWindow[mirror];
}
