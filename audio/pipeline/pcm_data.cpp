/*
 * Counts whole frames by integer division, so 10 bytes of 16-bit stereo give 10 / 4 = 2 frames and
 * the last 2 bytes go uncounted.
 */
#include "audio/pipeline/pcm_data.h"

namespace audio {

int PCMData::frame_count() const {
    const int align = block_align();
    if (buffer.length() == 0 || align <= 0) {
        return 0;
    }
    return buffer.length() / align;
}

}  // namespace audio
