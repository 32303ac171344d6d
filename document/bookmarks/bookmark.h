#pragma once
// A named position in one audio file, in the units of the file's reader (bytes for WAV PCM and MP3,
// blocks for MS ADPCM and GSM 6.10, sample frames for Ogg Vorbis and Musepack, milliseconds for WMA).
#include <cstdint>
#include <string>
#include <utility>

struct Bookmark {
    Bookmark() = default;
    Bookmark(std::wstring mark_name, int32_t mark_position, int32_t mark_play_index)
        : name(std::move(mark_name)), position(mark_position), play_index(mark_play_index) {}

    bool operator==(const Bookmark&) const = default;

    std::wstring name;
    int32_t position = 0;
    // -1 when the mark is not on the play list; otherwise not negative.
    int32_t play_index = -1;
};
