#pragma once
// Opens a play list of any of the four formats by its content alone (the file name and extension play
// no part), trying M3U, ASX, the "mtr" log and the "log" log in that order; the first that reads the
// file wins. Nothing is written.
#include <memory>
#include <string>

#include "document/playlist/list.h"

namespace playlist {

// Null when the file cannot be read or matches none of the formats.
std::unique_ptr<List> open_playlist(const std::wstring& path);

}  // namespace playlist
