#pragma once
// Extended M3U play lists, the form in which the program makes new lists.
//
// Written: UTF-16LE with the byte-order mark FF FE, a single LF after every line:
//   #EXTM3U
//   #EXTINF:<whole seconds, -1 when unknown>,
//   <path>
// Read strictly: a first line of exactly "#EXTM3U", then pairs of an "#EXTINF:<seconds>,<title>" line
// and a path line, nothing else (no comments, no blank lines). Any other shape is not M3U. The text is
// UTF-16LE after FF FE, else "ANSI" (UTF-8, or Windows-1252). Only path and duration are kept.
#include "document/playlist/list.h"

namespace playlist {

class ListM3U : public List {
  public:
    // An empty new list, not read from anything.
    ListM3U() = default;
    explicit ListM3U(const std::wstring& path);

    bool is_loaded() const override { return m_loaded; }
    // False, writing nothing, when the file cannot be written or an item's path holds a line break
    // (which would break the file apart into other entries).
    bool save(const std::wstring& path) override;
    std::wstring format_name() const override { return L"M3U"; }

    // Why the file was not read as M3U ("line 3: ..."); empty when it was.
    const std::wstring& refusal() const { return m_refusal; }

  private:
    bool read(const std::wstring& text);
    bool refuse(int line, const std::wstring& why);
    bool m_loaded = false;
    std::wstring m_refusal;
};

}  // namespace playlist
