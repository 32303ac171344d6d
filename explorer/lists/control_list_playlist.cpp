/*
 * Splits a play list's items into visible rows and hidden items on loading, and merges the two
 * again on saving. Each hidden item remembers how many rows precede it; remove_selected_rows keeps
 * these counts right, and write_back uses them to put the items back in place.
 */
#include "explorer/lists/control_list_playlist.h"

#include <algorithm>

#include "document/helpers/file_names.h"
#include "document/playlist/open_playlist.h"

ControlListPlaylist::ControlListPlaylist(skinner::Container* container, const std::wstring& id, int kind)
    : ControlListFiles(container, id, kind) {}

ControlListPlaylist::~ControlListPlaylist() = default;

bool ControlListPlaylist::load(const std::wstring& path) {
    std::unique_ptr<playlist::List> list = playlist::open_playlist(path);
    if (!list) {
        return false;
    }
    m_list = std::move(list);
    m_hidden.clear();
    rows().clear();
    for (const PlaylistItem& item : m_list->items()) {
        const std::wstring extension = file_extension(item.path);
        if (file_types().count(extension) != 0) {
            append_row(item.path, extension, item);
        } else {
            // With only "mp3" registered, the items a.mp3, b.mpc, c.mp3 give two rows and the
            // hidden pair (1, b.mpc).
            m_hidden.emplace_back(static_cast<int>(rows().size()), item);
        }
    }
    clear_selection();
    refresh();
    m_playlist_path = path;
    set_current_row(-1);
    m_changed = false;
    return true;
}

bool ControlListPlaylist::write_back() {
    if (!m_list) {
        return false;
    }
    if (!m_changed) {
        return true;
    }
    std::vector<PlaylistItem> items;
    items.reserve(rows().size() + m_hidden.size());
    size_t hidden = 0;
    // Runs one step past the last row to reach hidden items at the end. In the example, step 0
    // writes a, and step 1 writes b, then c.
    for (size_t row = 0; row <= rows().size(); ++row) {
        while (hidden < m_hidden.size() && static_cast<size_t>(m_hidden[hidden].first) <= row) {
            items.push_back(m_hidden[hidden++].second);
        }
        if (row < rows().size()) {
            items.push_back(rows()[row].item);
        }
    }
    for (; hidden < m_hidden.size(); ++hidden) {
        items.push_back(m_hidden[hidden].second);
    }
    m_list->items() = std::move(items);
    // A failed save leaves m_changed set, so the next call tries again.
    if (!m_list->save(m_playlist_path)) {
        return false;
    }
    m_changed = false;
    return true;
}

// Does not set m_changed; the caller reports the addition through mark_changed.
void ControlListPlaylist::add_file(const std::wstring& path) {
    if (is_sound_file(path)) {
        ControlListFiles::add_file(path);
    }
}

void ControlListPlaylist::swap_rows(int a, int b) {
    const int count = get_row_count();
    if (a < 0 || b < 0 || a >= count || b >= count || a == b) {
        return;
    }
    std::swap(rows()[static_cast<size_t>(a)], rows()[static_cast<size_t>(b)]);
    m_changed = true;
}

void ControlListPlaylist::remove_selected_rows() {
    const std::set<int> selected = get_selected_rows();
    // From the highest index down, so that an erase does not shift rows still to be removed.
    for (auto it = selected.rbegin(); it != selected.rend(); ++it) {
        if (*it < get_row_count()) {
            rows().erase(rows().begin() + *it);
            for (auto& [before, item] : m_hidden) {
                // A count of 2 drops to 1 when row 1 goes, but stays when row 2 goes, as that row
                // came after the item.
                if (before > *it) {
                    --before;
                }
            }
            m_changed = true;
        }
    }
    clear_selection();
}
