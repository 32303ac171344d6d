#pragma once
// What the explorer offers where: the context menus of the file list and the play-list list, and the
// eleven entries it adds to the main menu bar, as functions of the explorer's state, so that their
// enable and show rules stand apart from the panel that applies them.
#include <functional>
#include <string>
#include <vector>

#include "skinner/menus/menu_item.h"

// The facts the rules look at.
struct ExplorerMenuState {
    bool playlist_mode = false;
    bool record_operations = false;  // the recording entries in place of the clipboard entries
    bool show_folders = true;
    bool clipboard_has_paths = false;
    bool clipboard_elsewhere = false;  // the clipboard's folder is not the current location
    bool playing = false;
    bool recording = false;
    // The file list's selection; "single" fields describe the one selected row when exactly one is.
    int files_selected = 0;
    bool single_file_is_folder = false;
    bool single_file_is_playlist = false;
    std::wstring single_file_extension;  // lower case
    // The play-list list's selection.
    int playlist_selected = 0;
    int playlist_single_row = -1;  // the one selected row, -1 unless exactly one is
    int playlist_rows = 0;
    std::wstring playlist_single_extension;
    bool playlist_single_is_folder = false;
};

// One of the eleven menu-bar entries.
struct MenuBarEntry {
    std::wstring id;
    int z_order = 0;
    int image = 0;
    bool shown = false;
    bool enabled = true;
    bool separator = false;
};

// The context menus' roots (empty id and caption), the captions translated by `translate`.
skinner::MenuItem file_list_menu(const ExplorerMenuState& state,
                                 const std::function<std::wstring(const std::wstring&)>& translate);
skinner::MenuItem playlist_menu(const ExplorerMenuState& state,
                                const std::function<std::wstring(const std::wstring&)>& translate);
// The eleven entries in z-order.
std::vector<MenuBarEntry> menu_bar_entries(const ExplorerMenuState& state);
// The ids of the eleven entries, in z-order (from 3).
const std::vector<std::wstring>& menu_bar_ids();
