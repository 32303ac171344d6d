/*
 * Loads an extended M3U file in two stages and writes one in a single go. The constructor first
 * checks size and header line, then has the whole text parsed as strict pairs of lines. The first
 * line that does not fit ends the parse with a stored reason, and the list is left empty. Saving
 * assembles the complete text in memory before the file is replaced.
 */
#include "document/playlist/list_m3u.h"

#include <cmath>
#include <string_view>

#include "device/base/text_encoding.h"
#include "device/system/atomic_file.h"
#include "document/playlist/playlist_paths.h"
#include "document/playlist/whole_number_text.h"
#include "foundation/file.h"
#include "foundation/path_macros.h"
#include "foundation/text_conversion.h"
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
    if (file.has_error()) {
        refuse(0, L"the file cannot be opened");
        return;
    }
    if (file.size() > kMaxBytes) {
        refuse(0, L"the file is too large for a play list");
        return;
    }
    // Decoding a short piece first means a file of another kind is turned down without being read
    // whole. The read moves the file position, hence the seek back to 0 before the full read.
    const std::wstring start = liba::read_text(file, kSniffBytes);
    std::wstring line;
    liba::read_line(line, start.data(), start.data() + start.size());
    if (line != kHeader || !file.seek(0)) {
        refuse(1, L"the first line is not exactly \"#EXTM3U\"");
        return;
    }
    m_loaded = read(liba::read_text(file, kMaxBytes));
    if (!m_loaded) {
        // Parsing appends items as it goes, so those ahead of the bad line have to be dropped
        // again.
        m_items.clear();
    }
}

// Line numbers count from 1; 0 leaves the "line N: " prefix out. The result is always false, so a
// parser can return the call directly.
bool ListM3U::refuse(int line, const std::wstring& why) {
    m_refusal.clear();
    if (line > 0) {
        m_refusal = L"line " + liba::to_wstring(std::to_string(line).c_str()) + L": ";
    }
    m_refusal += why;
    return false;
}

bool ListM3U::read(const std::wstring& text) {
    const wchar_t* at = text.data();
    const wchar_t* const end = at + text.size();
    std::wstring line;
    at = liba::read_line(line, at, end);
    if (line != kHeader) {
        return refuse(1, L"the first line is not exactly \"#EXTM3U\"");
    }
    for (int number = 2; at != end; number += 2) {
        std::wstring info;
        std::wstring path;
        at = liba::read_line(info, at, end);
        const std::size_t colon = info.find(L':');
        // The first comma behind the colon ends the number, so a title may hold commas itself. In
        // "#EXTINF:123,Song" the colon is at 7 and the comma at 11, and the characters from 8 up
        // to 11 are the seconds. Without a colon both positions are npos and the test below fails.
        const std::size_t comma = colon == std::wstring::npos ? colon : info.find(L',', colon + 1);
        if (colon != kInfo.size() || info.compare(0, colon, kInfo) != 0 || comma == std::wstring::npos) {
            return refuse(number, L"expected \"#EXTINF:<seconds>,<title>\"");
        }
        if (at == end) {
            return refuse(number + 1, L"the path line after \"#EXTINF\" is missing");
        }
        at = liba::read_line(path, at, end);
        if (path.empty()) {
            return refuse(number + 1, L"the path line is empty");
        }
        PlaylistItem item;
        liba::text_to_double(item.duration, info.data() + colon + 1, info.data() + comma);
        // Infinity and NaN become -1, the mark for an unknown length.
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
        // Checked while the text is still being built, so one such path stops the save before the
        // old file is touched.
        if (has_line_break(item.path)) {
            return false;
        }
        text += kInfo + L":" + whole_number_text(item.duration) + L",\n" + item.path + L"\n";
    }
    // The mark is put in front as raw bytes, after the text has been encoded separately.
    const std::string bytes = "\xFF\xFE" + device::encode_utf16le(text);
    return device::replace_file_atomically(expand_path_macros(path), bytes);
}

}  // namespace playlist
