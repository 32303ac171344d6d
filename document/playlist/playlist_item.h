#pragma once
// One entry of a play list: its file, its timing and its named texts. A plain value; copies are deep.
//
// Times are seconds. The play-log formats also keep where an item starts relative to the end of the one
// before it (`start_offset`, negative when they overlap) and the audible part with its fades.
#include <map>
#include <string>

struct PlaylistItem {
    bool operator==(const PlaylistItem&) const = default;

    // The file exactly as the list holds it (absolute or relative to the list's folder; a URL is kept
    // as it is). "\" separators of lists written elsewhere are read as "/".
    std::wstring path;
    double duration = -1.0;  // seconds; -1.0 when no length is known
    double start_offset = 0.0;
    int number = -1;  // track number; -1 when none
    double clip_begin = 0.0;
    double fade_in_length = 0.0;
    double clip_end = 0.0;
    double fade_out_length = 0.0;
    // Keys compare case-sensitively: "title", "artist", "MediaID", "MediaComment", "EntryType", ...
    std::map<std::wstring, std::wstring> metadata;
};
