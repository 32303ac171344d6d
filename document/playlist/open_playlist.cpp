/*
 * Recognises a play list by letting each format's class load the file in turn and handing over the
 * first that reports success.
 */
#include "document/playlist/open_playlist.h"

#include "document/playlist/list_asx.h"
#include "document/playlist/list_m3u.h"
#include "document/playlist/list_multi_tracker.h"
#include "document/playlist/list_offline_radio.h"

namespace playlist {

namespace {

// The list is built as its concrete type and moves into the base pointer on return. A failed
// attempt is destroyed here, before the next format is tried.
template <class Format>
std::unique_ptr<List> try_format(const std::wstring& path) {
    auto list = std::make_unique<Format>(path);
    if (!list->is_loaded()) {
        return nullptr;
    }
    return list;
}

}  // namespace

std::unique_ptr<List> open_playlist(const std::wstring& path) {
    if (auto list = try_format<ListM3U>(path)) {
        return list;
    }
    if (auto list = try_format<ListASX>(path)) {
        return list;
    }
    if (auto list = try_format<ListMultiTracker>(path)) {
        return list;
    }
    return try_format<ListOfflineRadio>(path);
}

}  // namespace playlist
