/*
 * Shows one folder's sound files as a selectable list and hands them to the document as a
 * playlist. The panel owns the folder path; its refresh reads the directory, and the list control
 * keeps the resulting names and the selected row. Playing and updating the menu refresh first, so
 * both work on the folder's present content. Files are known by bare name in the list and joined
 * with the folder again when a full path is needed.
 */
#include "app/main_form/explorer_stand_in.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <utility>

#include "device/base/text_encoding.h"
#include "document/document.h"
#include "document/helpers/file_names.h"
#include "skinner/draw/canvas.h"
#include "skinner/forms/key.h"
#include "skinner/skin/skin_handles.h"

namespace {

namespace fs = std::filesystem;

// "/rec/a.wav" gives "/rec" and "/a.wav" gives "/", keeping the root's slash; a path without a
// slash gives an empty string.
std::wstring parent_folder(const std::wstring& path) {
    const size_t slash = path.find_last_of(L'/');
    return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash == 0 ? 1 : slash);
}

// A folder ending in a slash, such as the root, gets no second one, and an empty folder leaves the
// name alone.
std::wstring joined(const std::wstring& folder, const std::wstring& name) {
    return folder.empty() || folder.back() == L'/' ? folder + name : folder + L"/" + name;
}

// The sound files of a folder, newest first (equal times by name).
std::vector<std::wstring> sound_files_of(const std::wstring& folder) {
    struct Entry {
        std::wstring name;
        fs::file_time_type time;
    };
    std::vector<Entry> entries;
    // With an error code the iterator does not throw: a folder that can't be opened gives an empty
    // list, and a failure midway ends the loop with the names found so far.
    std::error_code error;
    for (fs::directory_iterator it(device::encode_file_name(folder), error), end; !error && it != end;
         it.increment(error)) {
        // Kept apart from the loop's error, so that one entry whose status can't be read is
        // skipped without ending the whole listing.
        std::error_code status_error;
        if (!it->is_regular_file(status_error)) {
            continue;
        }
        const std::wstring name = device::decode_file_name(it->path().filename().string());
        if (is_sound_file(name)) {
            // If the time can't be read, last_write_time returns the smallest time value, which
            // sorts the file to the end.
            entries.push_back({name, it->last_write_time(status_error)});
        }
    }
    // The name as second key gives equal times a fixed order, so an unchanged folder yields the
    // same list again and set_files can return early.
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        return a.time != b.time ? a.time > b.time : a.name < b.name;
    });
    std::vector<std::wstring> names;
    for (Entry& e : entries) {
        names.push_back(std::move(e.name));
    }
    return names;
}

}  // namespace

StandInFileList::StandInFileList(skinner::Container* container, const std::wstring& name)
    : skinner::Control(container, name, 0) {
    read_properties();
}

StandInFileList::~StandInFileList() = default;

void StandInFileList::read_properties() {
    // At least 1, because first_shown_row and on_left_down divide by it.
    m_item_height = std::max(1, get_scaled_integer_property(L"ItemHeight", 16));
    m_background = get_picture_property(L"Normal", skinner::Picture{});
    m_row = get_picture_property(L"ItemNormal", skinner::Picture{});
    m_selection = get_picture_property(L"ItemSelection", skinner::Picture{});
    m_font = get_font_property(L"ItemNormal", skinner::Font{});
    m_colour = get_color_property(L"ItemNormal", m_colour);
    // Must follow the line above: the normal colour just read is the fallback for a skin without a
    // selection colour.
    m_selected_colour = get_color_property(L"ItemSelection", m_colour);
}

void StandInFileList::refresh_properties() {
    skinner::Control::refresh_properties();
    read_properties();
}

void StandInFileList::set_files(std::vector<std::wstring> names) {
    // Refreshes are frequent, so an unchanged list keeps its selection and causes no repaint.
    if (names == m_names) {
        return;
    }
    m_names = std::move(names);
    // The selection is kept by row, not by name. With row 4 selected, a new list of three names
    // gives min(4, 2) = 2; an empty list gives -1, and the next list with names starts at row 0.
    m_selected = std::min(m_selected, static_cast<int>(m_names.size()) - 1);
    if (m_selected < 0 && !m_names.empty()) {
        m_selected = 0;
    }
    invalidate();
}

void StandInFileList::set_selected(int index) {
    // Clamping lets callers step past either end without checking; -1 stands for no selection and
    // occurs only with an empty list.
    const int clamped = m_names.empty() ? -1 : std::clamp(index, 0, static_cast<int>(m_names.size()) - 1);
    if (clamped != m_selected) {
        m_selected = clamped;
        invalidate();
    }
}

// The selection stays in view: the list scrolls by whole rows.
int StandInFileList::first_shown_row() const {
    // The scroll offset is derived from the selection and not stored. A height of 100 with rows of
    // 16 holds 6 whole rows, so selecting row 7 makes row 2 the first shown. The minimum of one
    // row covers a control lower than a row.
    const int rows = std::max(1, get_size().y / m_item_height);
    return m_selected < rows ? 0 : m_selected - rows + 1;
}

void StandInFileList::paint(skinner::Canvas& canvas, skinner::Point clip_origin, skinner::Point clip_size) {
    const skinner::Point position = get_position();
    const skinner::Point size = get_size();
    // The last row may reach past the bottom edge; the clip cuts it there and is removed before
    // the base class paints.
    canvas.push_clip(position, size);
    m_background.draw(canvas, position, size);
    const int first = first_shown_row();
    const int border = get_scaled_integer_property(L"IndentWidth", 4);
    for (int i = first; i < static_cast<int>(m_names.size()); ++i) {
        const int top = position.y + (i - first) * m_item_height;
        if (top >= position.y + size.y) {
            break;
        }
        const bool selected = i == m_selected;
        (selected ? m_selection : m_row).draw(canvas, {position.x, top}, {size.x, m_item_height});
        m_font.draw_text_ellipsis_end(canvas, skinner::gdi_colour(selected ? m_selected_colour : m_colour),
                                      m_names[static_cast<size_t>(i)], {position.x + border, top},
                                      {size.x - 2 * border, m_item_height}, skinner::HAlignment::Left,
                                      skinner::VAlignment::VCenter);
    }
    canvas.pop_clip();
    skinner::Control::paint(canvas, clip_origin, clip_size);
}

void StandInFileList::on_left_down(skinner::Point p, bool /*flag*/) {
    // The same first row as in paint is used, so the click meets the row drawn there. A click
    // below the last name leaves the selection alone.
    const int row = first_shown_row() + (p.y - get_position().y) / m_item_height;
    if (row >= 0 && row < static_cast<int>(m_names.size())) {
        set_selected(row);
    }
}

// Only a reference to the list is kept, for its font and colour, so the list must outlive this
// control.
StandInFolderText::StandInFolderText(skinner::Container* container, const std::wstring& name,
                                     const StandInFileList& list)
    : skinner::Control(container, name, 0), m_list(list) {}

StandInFolderText::~StandInFolderText() = default;

void StandInFolderText::set_text(const std::wstring& text) {
    if (text != m_text) {
        m_text = text;
        invalidate();
    }
}

void StandInFolderText::paint(skinner::Canvas& canvas, skinner::Point clip_origin, skinner::Point clip_size) {
    const skinner::Point position = get_position();
    const skinner::Point size = get_size();
    const int border = size.y / 4;
    m_list.font().draw_text_ellipsis_start(canvas, skinner::gdi_colour(m_list.colour()), m_text,
                                           {position.x + border, position.y}, {size.x - 2 * border, size.y},
                                           skinner::HAlignment::Left, skinner::VAlignment::VCenter);
    skinner::Control::paint(canvas, clip_origin, clip_size);
}

// The list is declared before the folder text in the class, so it is constructed before the
// reference to it is used and destroyed after. The document must exist already, since its settings
// are read here.
ExplorerStandIn::ExplorerStandIn(skinner::Container* container, const std::wstring& name)
    : skinner::ControlPanel(container, name),
      m_list(&inner(), L"lstFilelist"),
      m_folder_text(&inner(), L"cmbFolder", m_list),
      m_sort_name(3, &inner(), L"btnSortName"),
      m_sort_date(3, &inner(), L"btnSortDate"),
      m_sort_size(3, &inner(), L"btnSortSize") {
    // State 2 is descending, matching the newest-first order of sound_files_of. The headers are
    // disabled because that order is fixed.
    m_sort_date.set_state(2);
    for (skinner::ControlButtonMultistate* header : {&m_sort_name, &m_sort_date, &m_sort_size}) {
        header->set_enabled(false);
    }
    const UserSettings& settings = Document::instance()->settings();
    // The explorer's folder serves only when no recordings folder is set.
    m_folder = settings.record_folder.empty() ? settings.explorer_folder : settings.record_folder;
    refresh();
}

ExplorerStandIn::~ExplorerStandIn() = default;

void ExplorerStandIn::refresh() {
    m_folder_text.set_text(m_folder);
    m_list.set_files(sound_files_of(m_folder));
}

// A path without a slash keeps the present folder and is looked up there by name. A file that is
// not in the list leaves the selection as the refresh left it.
void ExplorerStandIn::select_path(const std::wstring& path) {
    std::error_code error;
    if (fs::is_directory(device::encode_file_name(path), error)) {
        m_folder = path;
        refresh();
        return;
    }
    const std::wstring folder = parent_folder(path);
    if (!folder.empty()) {
        m_folder = folder;
    }
    // Comes before the search, so that a file just recorded can be found.
    refresh();
    // Without a slash, npos + 1 wraps to 0 and the whole path is taken as the name.
    const std::wstring name = path.substr(path.find_last_of(L'/') + 1);
    const auto& names = m_list.files();
    const auto found = std::find(names.begin(), names.end(), name);
    if (found != names.end()) {
        m_list.set_selected(static_cast<int>(found - names.begin()));
    }
}

std::wstring ExplorerStandIn::get_current_file() const {
    const int selected = m_list.get_selected();
    return selected < 0 ? std::wstring() : joined(m_folder, m_list.files()[static_cast<size_t>(selected)]);
}

bool ExplorerStandIn::play_current(bool route_bookmarks, int start_position) {
    // May move the selection when files have gone, so the selected row is read only afterwards.
    refresh();
    if (m_list.get_selected() < 0) {
        return false;
    }
    std::vector<PlaylistItem> items;
    // Every listed file goes in, in list order, so the selected row is also the index of the item
    // to play.
    for (const std::wstring& name : m_list.files()) {
        PlaylistItem item;
        item.path = joined(m_folder, name);
        items.push_back(item);
    }
    Document& document = *Document::instance();
    document.set_playlist(m_folder, items, m_list.get_selected(), route_bookmarks);
    return document.play_item(m_list.get_selected(), start_position);
}

bool ExplorerStandIn::execute_command(const std::wstring& /*command*/) {
    return false;
}

void ExplorerStandIn::update_menu_bar(skinner::ControlMenuMain* /*menu*/) {
    // Brings the selection up to date before it decides whether playing is enabled.
    refresh();
    Document& document = *Document::instance();
    document.set_play_enabled(m_list.get_selected() >= 0);
    // A recording goes into the folder shown; the explorer refuses folders it cannot write.
    document.set_record_enabled(!m_folder.empty());
}

// True means the key was used, which also holds when the selection is already at an end and does
// not move.
bool ExplorerStandIn::on_navigation_key(int key) {
    switch (key) {
        case skinner::KEY_UP:
            m_list.set_selected(m_list.get_selected() - 1);
            return true;
        case skinner::KEY_DOWN:
            m_list.set_selected(m_list.get_selected() + 1);
            return true;
        case skinner::KEY_ENTER:
            // The result is not looked at: the notice goes out whether or not playing began.
            play_current(false, 0);
            Document::instance()->notify(ChangeNotice(false, false, true, false));
            return true;
        default:
            return false;
    }
}
