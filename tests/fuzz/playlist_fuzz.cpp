// Feeds arbitrary bytes, as a file, to every play-list format and to open_playlist. A list that reads is
// saved, read back and saved again: the saved file must read in the same format with as many items, and
// the second round must give exactly the items of the first (whatever a format drops or rounds, it does
// so once). Nothing may crash, hang or read outside the text.
#include <cstdint>
#include <memory>
#include <string>

#include "device/base/text_encoding.h"
#include "document/playlist/list_asx.h"
#include "document/playlist/list_m3u.h"
#include "document/playlist/list_multi_tracker.h"
#include "document/playlist/list_offline_radio.h"
#include "document/playlist/open_playlist.h"
#include "tests/fuzz/fuzz_files.h"

namespace {

using fuzz_support::require;

std::wstring wide_file(const char* name) {
    return device::decode_file_name(fuzz_support::make_file(name, ".lst"));
}

const std::wstring& input_path() {
    static const std::wstring path = wide_file("playlist-fuzz-in");
    return path;
}
const std::wstring& first_copy() {
    static const std::wstring path = wide_file("playlist-fuzz-a");
    return path;
}
const std::wstring& second_copy() {
    static const std::wstring path = wide_file("playlist-fuzz-b");
    return path;
}

template <class Format>
void round_trip(playlist::List& list) {
    if (!list.save(first_copy())) {
        return;  // a list may refuse to be written (a path with a line break in M3U)
    }
    Format again(first_copy());
    require(again.is_loaded());
    require(again.items().size() == list.items().size());
    require(again.save(second_copy()));
    Format third(second_copy());
    require(third.is_loaded());
    require(third.items() == again.items());
}

template <class Format>
void check(const std::wstring& path) {
    Format list(path);
    if (list.is_loaded()) {
        round_trip<Format>(list);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_support::write_file(device::encode_file_name(input_path()), data, size);
    check<playlist::ListM3U>(input_path());
    check<playlist::ListASX>(input_path());
    check<playlist::ListMultiTracker>(input_path());
    check<playlist::ListOfflineRadio>(input_path());
    if (auto list = playlist::open_playlist(input_path())) {
        require(list->is_loaded());
        require(!list->format_name().empty());
    }
    return 0;
}
