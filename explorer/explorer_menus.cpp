/*
 * Turns a snapshot of the explorer's state into context menus and menu-bar entries, keeping
 * nothing between calls but constant tables. The context menus are built from top to bottom, so
 * the order of the add calls is the order of the items, and an item that does not apply is
 * disabled rather than left out. The menu bar works differently: the full set of entries is
 * returned each time, and the mode decides which of them are shown.
 */
#include "explorer/explorer_menus.h"

#include <functional>

namespace {

using Translate = std::function<std::wstring(const std::wstring&)>;

// The id doubles as the translation key, so renaming an id also changes which caption is looked
// up.
void add(skinner::MenuItem& root, const std::wstring& id, bool enabled, bool separator,
         const Translate& translate) {
    skinner::MenuItem item(id, translate(id));
    item.enabled = enabled;
    item.separator_after = separator;
    root.children.push_back(item);
}

}  // namespace

skinner::MenuItem file_list_menu(const ExplorerMenuState& s, const Translate& translate) {
    const bool any = s.files_selected > 0;
    const bool one = s.files_selected == 1;
    const bool one_file = one && !s.single_file_is_folder;
    skinner::MenuItem root(L"", L"");
    add(root, L"Cut", any, false, translate);
    add(root, L"Copy", any, false, translate);
    add(root, L"Paste", s.clipboard_has_paths && s.clipboard_elsewhere, false, translate);
    add(root, L"Delete", any, false, translate);
    add(root, L"Rename", one, true, translate);
    add(root, L"NewFolder", s.show_folders, false, translate);
    add(root, L"NewPlaylist", true, true, translate);
    // The submenu is filled before it is pushed: push_back stores a copy, so children added to
    // beam afterwards would not reach root. Its own items are always enabled, as the parent's flag
    // already decides.
    skinner::MenuItem beam(L"Beam", translate(L"Beam"));
    beam.enabled = one_file;
    add(beam, L"Infrared", true, false, translate);
    add(beam, L"Mail", true, false, translate);
    root.children.push_back(beam);
    add(root, L"Bookmarks", one_file, false, translate);
    add(root, L"Id3Tags", one && s.single_file_extension == L"mp3", false, translate);
    add(root, L"WavToMp3", one && s.single_file_extension == L"wav", true, translate);
    add(root, L"Route", one_file, true, translate);
    add(root, L"Properties", one_file, true, translate);
    add(root, L"Refresh", true, true, translate);
    return root;
}

skinner::MenuItem playlist_menu(const ExplorerMenuState& s, const Translate& translate) {
    const bool one = s.playlist_selected == 1;
    skinner::MenuItem root(L"", L"");
    add(root, L"Paste", s.clipboard_has_paths, false, translate);
    add(root, L"AddFile", true, false, translate);
    add(root, L"AddFolder", true, false, translate);
    add(root, L"Delete", s.playlist_selected > 0, true, translate);
    add(root, L"SelectAll", true, true, translate);
    add(root, L"Bookmarks", one, false, translate);
    add(root, L"Id3Tags", one && s.playlist_single_extension == L"mp3", false, translate);
    add(root, L"Properties", one && !s.playlist_single_is_folder, true, translate);
    return root;
}

const std::vector<std::wstring>& menu_bar_ids() {
    static const std::vector<std::wstring> ids = {
        L"ShowFolder", L"RecordOperation", L"Overwrite", L"Append", L"Insert",  L"Cut",
        L"Copy",       L"Paste",           L"Delete",    L"MoveUp", L"MoveDown"};
    return ids;
}

std::vector<MenuBarEntry> menu_bar_entries(const ExplorerMenuState& s) {
    // Runs parallel to menu_bar_ids: Delete has index 8, so it gets image 16 and z-order 11. An id
    // added there needs an image at the same index here.
    static const int images[] = {0, 5, 6, 8, 7, 11, 12, 13, 16, 14, 15};
    std::vector<MenuBarEntry> entries;
    for (size_t i = 0; i < menu_bar_ids().size(); ++i) {
        MenuBarEntry e;
        e.id = menu_bar_ids()[i];
        e.z_order = static_cast<int>(i) + 3;
        e.image = images[i];
        entries.push_back(e);
    }
    // The references point into entries, so the vector must not grow from here on. An unknown id
    // falls back to the first entry, ShowFolder, so the ids below must match the list exactly.
    auto entry = [&](const wchar_t* id) -> MenuBarEntry& {
        for (auto& e : entries) {
            if (e.id == id) {
                return e;
            }
        }
        return entries.front();
    };
    entry(L"ShowFolder").image = s.show_folders ? 9 : 10;
    if (!s.playlist_mode) {
        entry(L"ShowFolder").shown = true;
        entry(L"ShowFolder").separator = true;
        entry(L"RecordOperation").shown = true;
        if (s.record_operations) {
            // Overwrite and Append need one existing sound file as their target and an idle
            // player; Insert, by contrast, depends only on playback.
            const bool record_into = !s.playing && !s.recording && s.files_selected == 1 &&
                                     !s.single_file_is_folder && !s.single_file_is_playlist;
            for (const wchar_t* id : {L"Overwrite", L"Append"}) {
                entry(id).enabled = record_into;
                entry(id).shown = true;
            }
            entry(L"Insert").enabled = s.playing;
            entry(L"Insert").shown = true;
        } else {
            for (const wchar_t* id : {L"Cut", L"Copy", L"Delete"}) {
                entry(id).enabled = s.files_selected > 0;
                entry(id).shown = true;
            }
            entry(L"Paste").enabled = s.clipboard_has_paths && s.clipboard_elsewhere;
            entry(L"Paste").shown = true;
        }
    } else {
        // The value -1 (not exactly one row selected) fails both tests and disables both moves.
        // With 3 rows, row 2 can move up, but not down because 2 < 2 is false.
        const int row = s.playlist_single_row;
        entry(L"MoveUp").enabled = row > 0;
        entry(L"MoveDown").enabled = row >= 0 && row < s.playlist_rows - 1;
        entry(L"Delete").enabled = s.playlist_selected > 0;
        for (const wchar_t* id : {L"MoveUp", L"MoveDown", L"Delete"}) {
            entry(id).shown = true;
        }
    }
    return entries;
}
