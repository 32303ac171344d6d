/*
 * Builds rows from a folder listing, keeps the selection tied to them through sorting, and paints
 * them cell by cell. scan_folder passes the entries through the registered types and append_row
 * makes a ready FileItem of each that remains, so the types have to be registered before a folder
 * is listed. sort gets a permutation from file_item_order, moves the rows by it and carries the
 * selection along. Rows are addressed by index, with -1 for none, which get_row_path answers with
 * an empty path.
 */
#include "explorer/lists/control_list_files.h"

#include <algorithm>
#include <set>

#include "document/helpers/file_names.h"
#include "foundation/path_macros.h"
#include "foundation/path_text.h"

namespace {

constexpr const wchar_t* kFolderKey = L"Folder";

}  // namespace

// The base constructor cannot reach this class's overrides, so the skin's widths and font are read
// here, before the grid is laid out with them. The edit stays hidden while nothing is being named.
ControlListFiles::ControlListFiles(skinner::Container* container, const std::wstring& id, int kind)
    : ControlGrid(container, id, kind),
      m_rename_edit(&inner(), get_string_property(L"EditInListKind", L""), 1) {
    m_rename_edit.set_visible(false);
    refresh_layout();
    relayout();
}

ControlListFiles::~ControlListFiles() = default;

void ControlListFiles::add_file_type(const std::wstring& extension) {
    // Returning early also spares reading the picture again. A new type such as "mp3" takes its
    // picture from the property "Iconmp3".
    if (m_file_types.count(extension) != 0) {
        return;
    }
    m_file_types.emplace(extension, get_picture_property(L"Icon" + extension, skinner::Picture()));
}

// Rows already built stay in the list. They lose their icon in paint_cell, and the type is left
// out from the next scan on.
void ControlListFiles::remove_file_type(const std::wstring& extension) {
    m_file_types.erase(extension);
}

void ControlListFiles::clear_file_types() {
    m_file_types.clear();
}

void ControlListFiles::set_folder(const std::wstring& folder) {
    // An edit running over a row (a rename, a new name) ends unconfirmed: its row is about to go, and
    // the same index will name another entry.
    end_inplace_edit(false);
    // The selection holds row indices, so it goes before the rows do; sort would otherwise carry
    // old indices over to the new folder's rows.
    clear_selection();
    m_current_row = -1;
    m_folder = folder;
    m_rows.clear();
    scan_folder(folder);
    sort();
}

// Appends to the rows already there; set_folder empties them first. A folder that cannot be listed
// adds nothing, but the selection is still cleared and the grid refreshed.
void ControlListFiles::scan_folder(const std::wstring& folder) {
    // One listing with the facts of every entry (files first, then folders, each in name order, as
    // the folder walk reports them); each row is made from the facts the listing read.
    std::vector<device::FolderEntry> entries;
    // Macros are expanded for the listing alone: the row paths are joined to the folder as it was
    // given, so they keep its macros.
    if (device::list_folder(expand_path_macros(folder), L"*", entries)) {
        for (const bool folders : {false, true}) {
            for (const auto& entry : entries) {
                if (((entry.facts.attributes & device::file_attribute::directory) != 0) != folders) {
                    continue;
                }
                // append_row picks the facts up from here, since add_file and add_folder take only
                // a path.
                m_walk_facts = &entry.facts;
                if (folders) {
                    add_folder(join_path(folder, entry.name));
                } else {
                    add_file(join_path(folder, entry.name));
                }
            }
        }
    }
    // The pointer leads into the local entries, which die on return. Left set, it would give a row
    // added later facts from freed memory.
    m_walk_facts = nullptr;
    clear_selection();
    refresh();
}

// Outside a scan there are no facts at hand, so the row's maker looks the path up on the disk
// itself.
void ControlListFiles::append_row(const std::wstring& path, const std::wstring& key,
                                  const PlaylistItem& item) {
    m_rows.push_back(m_walk_facts != nullptr ? make_file_item(path, key, item, *m_walk_facts)
                                             : make_file_item(path, key, item));
}

void ControlListFiles::add_file(const std::wstring& path) {
    const std::wstring extension = file_extension(path);
    if (m_file_types.count(extension) == 0) {
        return;
    }
    PlaylistItem item;
    item.path = path;
    append_row(path, extension, item);
}

void ControlListFiles::add_folder(const std::wstring& path) {
    if (m_file_types.count(kFolderKey) == 0) {
        return;
    }
    PlaylistItem item;
    item.path = path;
    append_row(path, kFolderKey, item);
}

// The item's path stays empty, and by that the path searches and get_selected_paths know to skip
// the row.
void ControlListFiles::add_placeholder(const std::wstring& icon_key) {
    FileItem row;
    row.icon_key = icon_key;
    m_rows.push_back(row);
}

void ControlListFiles::set_sort_order(int order) {
    m_sort_order = order;
    sort();
}

void ControlListFiles::sort() {
    // SortNone passes this test: even then the rows are grouped into folders, play lists and other
    // files, and keep their order within a group.
    if (m_sort_order < SortNone || m_sort_order > SortSizeDesc) {
        return;
    }
    end_inplace_edit(false);  // the row under a running edit may move
    const std::vector<uint32_t> places = file_item_order(m_rows, m_sort_order);
    place_rows(m_rows, places);
    // The selection goes with its rows: the row that was at places[i] is now at i.
    std::vector<int> now_at(places.size());
    for (size_t i = 0; i < places.size(); ++i) {
        now_at[places[i]] = static_cast<int>(i);
    }
    // A copy, because clear_selection below empties the grid's own set while the new one is still
    // to be compared and applied.
    const std::set<int> selected = get_selected_rows();
    std::set<int> now_selected;
    for (const int row : selected) {
        // A selected index with no row behind it is dropped.
        if (row >= 0 && row < static_cast<int>(now_at.size())) {
            now_selected.insert(now_at[static_cast<size_t>(row)]);
        }
    }
    if (now_selected != selected) {
        clear_selection();
        for (const int row : now_selected) {
            set_row_selected(row, true);
        }
    }
    invalidate();
}

// The row below is brought in first, so that the target does not sit at the very edge when there
// is room. The row itself comes last and so wins if both do not fit. A row of -1, meaning none,
// does nothing.
void ControlListFiles::bring_into_view(int row) {
    if (row < 0 || row >= get_row_count()) {
        return;
    }
    if (row + 1 < get_row_count()) {
        ensure_row_visible(row + 1);
    }
    ensure_row_visible(row);
}

void ControlListFiles::find_current(const std::wstring& path) {
    // Reset first, so that a path without a row leaves no current row.
    m_current_row = -1;
    for (size_t i = 0; i < m_rows.size(); ++i) {
        if (!m_rows[i].item.path.empty() && same_path(m_rows[i].item.path, path)) {
            m_current_row = static_cast<int>(i);
            return;
        }
    }
}

void ControlListFiles::set_current_path(const std::wstring& path) {
    find_current(path);
    bring_into_view(m_current_row);
    invalidate();
}

// If a path occurs in several rows, the first one is taken.
bool ControlListFiles::select_path(const std::wstring& path) {
    for (size_t i = 0; i < m_rows.size(); ++i) {
        if (!m_rows[i].item.path.empty() && same_path(m_rows[i].item.path, path)) {
            select_only(static_cast<int>(i));
            bring_into_view(static_cast<int>(i));
            invalidate();
            return true;
        }
    }
    clear_selection();
    invalidate();
    return false;
}

// The selected rows are an ordered set, so this is the topmost one, whichever was selected first.
int ControlListFiles::get_first_selected() const {
    return get_selected_rows().empty() ? -1 : *get_selected_rows().begin();
}

int ControlListFiles::get_single_selected_row() const {
    return get_selected_rows().size() == 1 ? *get_selected_rows().begin() : -1;
}

std::wstring ControlListFiles::get_row_path(int row) const {
    if (row < 0 || row >= static_cast<int>(m_rows.size())) {
        return {};
    }
    return m_rows[static_cast<size_t>(row)].item.path;
}

// With no row or several rows selected the index is -1, which gives an empty path.
std::wstring ControlListFiles::get_single_selected_path() const {
    return get_row_path(get_single_selected_row());
}

std::wstring ControlListFiles::get_current_path() const {
    return get_row_path(m_current_row);
}

// The paths come in row order, not in the order of selection.
std::vector<std::wstring> ControlListFiles::get_selected_paths() const {
    std::vector<std::wstring> paths;
    for (const int row : get_selected_rows()) {
        if (row < static_cast<int>(m_rows.size()) && !m_rows[static_cast<size_t>(row)].item.path.empty()) {
            paths.push_back(m_rows[static_cast<size_t>(row)].item.path);
        }
    }
    return paths;
}

int ControlListFiles::get_column_width_value(int column) const {
    switch (column) {
        case 0:
            return m_icon_width;
        case kNameColumn:
            return m_name_width;
        case kDateColumn:
            return m_date_width;
        case kSizeColumn:
            return m_size_width;
        // The gap columns 1, 3 and 5 share one width.
        default:
            return m_indent_width;
    }
}

int ControlListFiles::get_column_width(int column) {
    return get_column_width_value(column);
}

void ControlListFiles::refresh_properties() {
    ControlGrid::refresh_properties();
    refresh_layout();
}

void ControlListFiles::refresh_layout() {
    m_current_font = get_font_property(L"ItemCurrent", m_current_font);
    m_icon_width = get_scaled_integer_property(L"IconWidth", m_icon_width);
    m_date_width = get_scaled_integer_property(L"DateWidth", m_date_width);
    m_name_width = get_scaled_integer_property(L"NameWidth", m_name_width);
    m_size_width = get_scaled_integer_property(L"SizeWidth", m_date_width);
    m_indent_width = get_scaled_integer_property(L"IndentWidth", m_indent_width);
    // The keys are set aside because add_file_type skips a key that is still registered: the map
    // has to be empty for the pictures to be read again from the changed skin.
    std::vector<std::wstring> keys;
    for (const auto& [key, picture] : m_file_types) {
        keys.push_back(key);
    }
    m_file_types.clear();
    for (const auto& key : keys) {
        add_file_type(key);
    }
}

void ControlListFiles::paint_cell(int column, int row, skinner::Canvas& canvas, skinner::Point origin,
                                  skinner::Point size, bool selected, bool highlighted) {
    if (row < 0 || row >= static_cast<int>(m_rows.size())) {
        return;
    }
    const skinner::Style& style = get_item_style(selected, highlighted);
    // The background is drawn for every column, gaps included, so that a selected row shows as one
    // unbroken bar.
    style.picture.draw(canvas, origin, size);
    const FileItem& item = m_rows[static_cast<size_t>(row)];
    if (column == 0) {
        const auto icon = m_file_types.find(item.icon_key);
        // A row whose type is no longer registered is painted without an icon.
        if (icon != m_file_types.end()) {
            const skinner::Point picture_size = icon->second.get_size();
            // Centred at the picture's own size: a 24 by 24 picture in a 40 by 30 cell starts 8
            // right and 3 down. A larger one extends past the cell on both sides.
            icon->second.draw(
                canvas, {origin.x + (size.x - picture_size.x) / 2, origin.y + (size.y - picture_size.y) / 2},
                picture_size);
        }
        return;
    }
    // Only the font marks the current row; the colour still follows the selected or highlighted
    // style.
    const skinner::Font& font = row == m_current_row ? m_current_font : style.font;
    if (column == kNameColumn) {
        font.draw_text_ellipsis_end(canvas, style.text_colour(), item.name, origin, size,
                                    skinner::HAlignment::Left, skinner::VAlignment::VCenter);
    } else if (column == kDateColumn) {
        font.draw_text(canvas, style.text_colour(), item.date_label, origin, size, skinner::HAlignment::Left,
                       skinner::VAlignment::VCenter);
    } else if (column == kSizeColumn) {
        font.draw_text(canvas, style.text_colour(), item.size_label, origin, size, skinner::HAlignment::Left,
                       skinner::VAlignment::VCenter);
    }
}

// Registering a type adds no rows by itself, so call this before set_folder.
void show_sound_files(ControlListFiles& list) {
    for (const wchar_t* extension : {L"wav", L"mp3", L"ogg", L"wma"}) {
        list.add_file_type(extension);
    }
}

void show_playlist_files(ControlListFiles& list) {
    list.add_file_type(L"m3u");
}
