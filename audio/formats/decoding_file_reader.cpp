/*
 * Turns pulling into pushing: a time becomes a frame count, which blocks from `get_data` use up.
 */
#include "audio/formats/decoding_file_reader.h"

namespace audio {

// With an open reader, zero or negative `units` succeed without reading anything.
bool DecodingFileReader::push_units(int units) {
    if (!is_open()) {
        return false;
    }
    while (units > 0) {
        const PCMData block = get_data(units);
        if (block.empty()) {
            return false;
        }
        units -= block.frame_count();
        push(block);
    }
    return true;
}

bool DecodingFileReader::push_seconds(double seconds) {
    return push_units(seconds_to_units(seconds));
}

}  // namespace audio
