#pragma once
// The in-memory play list that the four file formats implement (M3U, ASX and the "mtr" and "log" play
// logs). A list is read only by a format's loading constructor, changed through `items`, and written
// only by an explicit `save`: opening a list never writes to its file.
#include <string>
#include <vector>

#include "document/playlist/playlist_item.h"
#include "foundation/date_time.h"

namespace playlist {

class List {
  public:
    struct Header {
        Header() : created(DateTime::now()) {}
        DateTime created;  // local time
        std::wstring name = L"new playlist";
        std::wstring id = L"-1";
    };

    virtual ~List() = default;

    // Whether the file was read as this list's format (always true for the base).
    virtual bool is_loaded() const { return true; }
    std::vector<PlaylistItem>& items() { return m_items; }
    const std::vector<PlaylistItem>& items() const { return m_items; }
    // Writes the whole list to the path in the list's format, replacing the file in one rename; false
    // when nothing was written (the old file is then untouched). The base writes nothing.
    virtual bool save([[maybe_unused]] const std::wstring& path) { return true; }
    // "M3U", "ASX", "mtr" or "log"; empty for the base.
    virtual std::wstring format_name() const { return {}; }

    Header& header() { return m_header; }
    const Header& header() const { return m_header; }

  protected:
    Header m_header;
    std::vector<PlaylistItem> m_items;
};

}  // namespace playlist
