#include "document/playlist/list_m3u.h"

#include <cmath>
#include <string_view>

#include "device/base/text_encoding.h"
#include "device/system/atomic_file.h"
#include "document/playlist/playlist_paths.h"
#include "document/playlist/whole_number_text.h"
#include "foundation/file.h"
#include "foundation/path_macros.h"
#include "foundation/text_file_reading.h"
#include "foundation/text_parsing.h"

namespace playlist {

namespace {

const std::wstring kHeader = L"#EXTM3U";
const std::wstring kInfo = L"#EXTINF";
// Enough for the header line in either encoding.
constexpr int64_t kSniffBytes = 100;
// A play list beyond this is not one we read (it would only be held whole in memory).
constexpr int64_t kMaxBytes = 16 * 1024 * 1024;

bool has_line_break(const std::wstring& text) {
    return text.find_first_of(L"\r\n") != std::wstring::npos;
}

}  // namespace

ListM3U::ListM3U(const std::wstring& path) {
    os::File file(path, 0);
    if (file.has_error() || file.size() > kMaxBytes) {
        return;
    }
    const std::wstring start = liba::read_text(file, kSniffBytes);
    std::wstring line;
    liba::read_line(line, start.data(), start.data() + start.size());
    if (line != kHeader || !file.seek(0)) {
        return;
    }
    m_loaded = read(liba::read_text(file, kMaxBytes));
    if (!m_loaded) {
        m_items.clear();
    }
}

bool ListM3U::read(const std::wstring& text) {
    const wchar_t* at = text.data();
    const wchar_t* const end = at + text.size();
    std::wstring line;
    at = liba::read_line(line, at, end);
    if (line != kHeader) {
        return false;
    }
    while (at != end) {
        std::wstring info;
        std::wstring path;
        at = liba::read_line(info, at, end);
        if (at == end) {
            return false;  // an info line without its path line
        }
        at = liba::read_line(path, at, end);
        const std::size_t colon = info.find(L':');
        if (colon == std::wstring::npos) {
            return false;
        }
        const std::size_t comma = info.find(L',', colon + 1);
        if (comma == std::wstring::npos || info.compare(0, colon, kInfo) != 0 || colon != kInfo.size() ||
            path.empty()) {
            return false;
        }
        PlaylistItem item;
        liba::text_to_double(item.duration, info.data() + colon + 1, info.data() + comma);
        if (!std::isfinite(item.duration)) {
            item.duration = -1.0;
        }
        item.path = path_from_list(path);
        m_items.push_back(std::move(item));
    }
    return true;
}

bool ListM3U::save(const std::wstring& path) {
    std::wstring text = kHeader + L"\n";
    for (const PlaylistItem& item : m_items) {
        if (has_line_break(item.path)) {
            return false;
        }
        text += kInfo + L":" + whole_number_text(item.duration) + L",\n" + item.path + L"\n";
    }
    const std::string bytes = "\xFF\xFE" + device::encode_utf16le(text);
    return device::replace_file_atomically(expand_path_macros(path), bytes);
}

}  // namespace playlist
