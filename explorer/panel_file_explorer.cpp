/*
 * Keeps the shown location, the rows of the two lists and the document's play list in step.
 * Opening a row, going up or choosing in the combo leads to open_path, which switches between
 * folder and play-list mode and fills the list; starting a file leads to play_current, which first
 * hands the listed sound files to the document. m_playlist_mode decides which list is active,
 * while the location itself is kept in the combo. Menus are built from a snapshot of lists,
 * clipboard and document, and the chosen id goes to execute_command. Document notices arrive in
 * notify, which marks the playing row.
 */
#include "explorer/panel_file_explorer.h"

#include "document/helpers/file_names.h"
#include "document/settings/dialog_properties.h"
#include "explorer/file_operations/confirm_form.h"
#include "explorer/file_operations/error_form.h"
#include "foundation/file_info.h"
#include "foundation/path_macros.h"
#include "foundation/path_text.h"
#include "skinner/forms/form.h"

namespace {

const ChangeNotice kEmptyNotice;

}  // namespace

PanelFileExplorer::PanelFileExplorer(skinner::Container* container, const std::wstring& id, int kind,
                                     ExplorerHooks hooks)
    : ControlPanel(container, id, kind),
      m_hooks(std::move(hooks)),
      m_folder(&inner(), L"cmbFolder"),
      m_file_list(&inner(), L"lstFilelist"),
      m_playlist_list(&inner(), L"lstPlaylist") {
    for (const wchar_t* name : {L"btnSortName", L"btnSortDate", L"btnSortSize"}) {
        m_sort_buttons.push_back(std::make_unique<skinner::ControlButtonMultistate>(3, &inner(), name));
    }
    // The buttons are made once, from the ids of a default state. update_menu_bar finds them again
    // by id, so menu_bar_entries has to use the same ids for every state.
    const auto entries = menu_bar_entries(ExplorerMenuState{});
    for (const MenuBarEntry& entry : entries) {
        m_menu_entries.push_back(
            std::make_unique<skinner::MenuMainButton>(&inner(), entry.id, L"", entry.z_order));
        m_menu_entries.back()->set_visible(false);
    }
    show_sound_files(m_file_list);
    show_sound_files(m_playlist_list);
    show_playlist_files(m_file_list);
    show_playlist_files(m_playlist_list);
    m_playlist_list.set_visible(false);
    m_folder.set_path(L"/");
    const UserSettings& settings = Document::instance()->settings();
    // Needs the sort buttons made above, and comes before the first open_path so that the list is
    // first filled in the saved order.
    set_sort(settings.sort);
    // A copy, because open_path writes the new location over this setting.
    const std::wstring saved = settings.explorer_folder;
    const FileInfo saved_info(saved);
    // A saved location that is no folder counts as a play list only if it exists and loads; a file
    // that does not load takes the next branch, to the documents folder.
    if (!saved.empty() && !saved_info.is_folder() && saved_info.exists() && m_playlist_list.load(saved)) {
        m_playlist_mode = true;
        open_path(saved, true);
    } else if (saved.empty() || !saved_info.is_folder()) {
        // A location that is gone (a card taken out) falls back to the documents folder.
        open_path(expand_path_macros(L"%my_documents%"), false);
    } else {
        open_path(saved, false);
    }
    update_document_playlist(false);
}

// A play list still open at the end has no later open_path to write it back, so it is written
// here, while the list member still exists.
PanelFileExplorer::~PanelFileExplorer() {
    if (m_playlist_mode) {
        m_playlist_list.write_back();
    }
}

std::wstring PanelFileExplorer::get_current_folder() const {
    return m_folder.get_path();
}

ControlListFiles& PanelFileExplorer::active_list() {
    return m_playlist_mode ? static_cast<ControlListFiles&>(m_playlist_list) : m_file_list;
}

skinner::Properties& PanelFileExplorer::dialogs() {
    return m_hooks.dialogs != nullptr ? *m_hooks.dialogs : dialog_properties();
}

// A setting is changed by editing this copy and handing the whole of it to set_settings; open_path
// and set_sort compare first, so an unchanged value sets nothing.
UserSettings PanelFileExplorer::settings_copy() const {
    return Document::instance()->settings();
}

void PanelFileExplorer::notify_views(const ChangeNotice& notice) {
    Document::instance()->notify(notice);
}

void PanelFileExplorer::open_path(const std::wstring& path_given, bool as_playlist) {
    // A name being typed belongs to the location it was started in: going elsewhere drops it.
    m_file_list.end_inplace_edit(false);
    // Copied before the lists are refilled below: callers pass a path that lives in a row, and
    // path_given would not outlast that row.
    std::wstring path = without_trailing_slash(path_given);
    if (path.empty()) {
        path = L"/";
    }
    // Comes before load, which fills the same list object with the next play list and would
    // replace edits not yet written.
    if (m_playlist_mode) {
        write_playlist();
    }
    if (as_playlist) {
        if (!m_playlist_list.load(path)) {
            // The mode, the location and the lists stay as they were: what is shown is what acts.
            show_error(L"on_open_playlist_error", file_name_of(path));
            return;
        }
        m_playlist_mode = true;
    } else {
        m_playlist_mode = false;
    }
    // Read before the combo's text changes, since get_current_folder answers from the combo.
    const std::wstring old_location = get_current_folder();
    m_folder.get_path_frame().set_text(path);
    UserSettings settings = settings_copy();
    if (settings.explorer_folder != path) {
        settings.explorer_folder = path;
        Document::instance()->set_settings(settings);
    }
    m_file_list.set_visible(!m_playlist_mode);
    m_playlist_list.set_visible(m_playlist_mode);
    for (auto& button : m_sort_buttons) {
        button->set_enabled(!m_playlist_mode);
    }
    // In play-list mode load has already filled the rows, so only a folder is listed here.
    if (!m_playlist_mode) {
        refresh_list();
    }
    active_list().set_first_visible_row(0);
    if (!old_location.empty() && path_starts_with(path, old_location) && !same_path(path, old_location)) {
        // Gone up: the folder just left is selected.
        m_file_list.select_path(old_location);
    }
    notify(kStateChanged);
}

void PanelFileExplorer::refresh() {
    if (!m_playlist_mode) {
        refresh_list();
    }
    update_document_playlist(false);
}

std::wstring PanelFileExplorer::get_current_file() {
    const std::wstring current = active_list().get_current_path();
    return current.empty() ? active_list().get_single_selected_path() : current;
}

// Row numbers can change when the folder is listed again, so the selected and the current row are
// remembered by path and looked up afterwards. Only a single selected row is put back.
void PanelFileExplorer::refresh_list() {
    const std::wstring selected = m_file_list.get_single_selected_path();
    const std::wstring current = m_file_list.get_current_path();
    if (settings_copy().show_folders) {
        m_file_list.add_file_type(L"Folder");
    } else {
        m_file_list.remove_file_type(L"Folder");
    }
    // In play-list mode the location is the play list's own file, not a folder, so the hidden file
    // list stays on the folder it had.
    m_file_list.set_folder(m_playlist_mode ? m_file_list.get_folder() : get_current_folder());
    if (!selected.empty()) {
        m_file_list.select_path(selected);
    }
    m_file_list.set_current_path(current);
}

void PanelFileExplorer::set_sort(int order) {
    UserSettings settings = settings_copy();
    if (settings.sort != order) {
        settings.sort = order;
        Document::instance()->set_settings(settings);
    }
    m_file_list.set_sort_order(order);
    // State 0 means the list is not sorted by this button's key, 1 its plain order and 2 its Desc
    // order: SortDateDesc gives the three buttons 0, 2 and 0.
    m_sort_buttons[0]->set_state(order == SortName ? 1 : (order == SortNameDesc ? 2 : 0));
    m_sort_buttons[1]->set_state(order == SortDate ? 1 : (order == SortDateDesc ? 2 : 0));
    m_sort_buttons[2]->set_state(order == SortSize ? 1 : (order == SortSizeDesc ? 2 : 0));
}

// Returns the current file's place among the items handed over, which is not its row number: with
// the rows folder, a.mp3, play list, b.mp3 and b.mp3 current, the items are a.mp3 and b.mp3 and
// the result is 1. It is -1 when nothing is current or the current row is a folder or play list. A
// path listed twice counts at its first place.
int PanelFileExplorer::update_document_playlist(bool route) {
    ControlListFiles& list = active_list();
    std::wstring current = list.get_current_path();
    // Without a current row the one selected row becomes current, so a start plays what is
    // selected.
    if (current.empty()) {
        const int row = list.get_single_selected_row();
        current = list.get_row_path(row);
        if (row >= 0) {
            list.set_current_row(row);
        }
    }
    std::vector<PlaylistItem> items;
    int index = -1;
    for (const FileItem& row : list.rows()) {
        if (row.is_folder || row.is_playlist || row.item.path.empty()) {
            continue;
        }
        if (index < 0 && !current.empty() && same_path(row.item.path, current)) {
            index = static_cast<int>(items.size());
        }
        items.push_back(row.item);
    }
    Document& document = *Document::instance();
    document.set_playlist(get_current_folder(), items, index, route);
    // Comes after set_playlist, because can_play asks whether the document's play list is empty.
    document.set_play_enabled(can_play(&list));
    document.set_record_enabled(!m_playlist_mode);
    return index;
}

// The list is handed over anew before every start, so the index fits the rows as they are now,
// after a sort or an edit too.
bool PanelFileExplorer::play_current(bool route, int start) {
    const int index = update_document_playlist(route);
    const bool played = Document::instance()->play_item(index, start);
    notify_views(kEmptyNotice);
    return played;
}

// Leaves play-list mode, since the file's folder is opened as a folder; it stays open even when
// the file is not listed.
bool PanelFileExplorer::select_path(const std::wstring& path) {
    open_path(without_trailing_slash(folder_of(path)), false);
    const bool listed = m_file_list.select_path(path);
    update_document_playlist(false);
    notify_views(kEmptyNotice);
    return listed;
}

bool PanelFileExplorer::play_path(const std::wstring& path) {
    if (select_path(path)) {
        return play_current(false, 0);
    }
    // With nothing selected the document's list is the whole folder: playing its first item would play
    // a file nobody asked for. The file alone goes to the document, which reports it if it cannot play.
    PlaylistItem item;
    item.path = path;
    Document& document = *Document::instance();
    document.set_playlist(without_trailing_slash(folder_of(path)), {item}, 0, false);
    const bool played = document.play_item(0, 0);
    notify_views(kEmptyNotice);
    return played;
}

// Only the first selected row is looked at: a folder or play list there gives false even if sound
// files are listed, and with nothing selected any item in the document's list is enough.
bool PanelFileExplorer::can_play(skinner::Control* control) {
    Document& document = *Document::instance();
    const bool has_items = !document.playlist().empty();
    if (control == &m_playlist_list) {
        return has_items;
    }
    if (control == &m_file_list) {
        const int first = m_file_list.get_first_selected();
        if (first < 0) {
            return has_items;
        }
        const FileItem& row = m_file_list.rows()[static_cast<size_t>(first)];
        return !row.is_folder && !row.is_playlist && has_items;
    }
    return false;
}

bool PanelFileExplorer::is_renaming() {
    return active_list().rename_edit().is_visible();
}

// While a name is being typed, keys go to the base panel before focus or selection is touched.
// Otherwise Enter acts on the one selected row, and with no selection a key only selects row 0 and
// is used up.
bool PanelFileExplorer::on_navigation_key(skinner::Key key) {
    ControlListFiles& list = active_list();
    if (is_renaming()) {
        return ControlPanel::on_key_down(key);
    }
    if (!list.has_focus()) {
        list.set_focus();
    }
    const int row = list.get_single_selected_row();
    if (key == skinner::KEY_ENTER && row >= 0) {
        list.set_current_row(row);
        const FileItem& item = list.rows()[static_cast<size_t>(row)];
        if (item.is_folder) {
            open_path(item.item.path, false);
            notify_views(kEmptyNotice);
        } else if (item.is_playlist) {
            open_path(item.item.path, true);  // the row's own path: in a play list it lies anywhere
            notify_views(kEmptyNotice);
        } else {
            play_current(false, 0);
        }
        return true;
    }
    if (list.get_selected_rows().empty() && list.get_row_count() > 0) {
        list.select_only(0);
        return true;
    }
    return ControlPanel::on_key_down(key);
}

void PanelFileExplorer::on_click(skinner::Control* source, const skinner::ButtonEvent&) {
    const std::wstring& id = source->get_id();
    if (id == L"btnFolderUp") {
        // An empty parent stands for the root, so going up from "/music" opens "/", while at "/"
        // itself nothing happens. In play-list mode the location is a file, so going up opens the
        // folder that holds it.
        const std::wstring parent = without_trailing_slash(parent_folder_of(get_current_folder()));
        if (!parent.empty() || get_current_folder() != L"/") {
            open_path(parent.empty() ? L"/" : parent, false);
            notify_views(kEmptyNotice);
        }
        return;
    }
    const int order = m_file_list.get_sort_order();
    // Another key's button starts with its plain order and a second click turns it round: from
    // SortSize, two clicks on the name button give SortName, then SortNameDesc. It stays -1 for a
    // source that is no sort button.
    int next = -1;
    if (source == m_sort_buttons[0].get()) {
        next = order == SortName ? SortNameDesc : SortName;
    } else if (source == m_sort_buttons[1].get()) {
        next = order == SortDate ? SortDateDesc : SortDate;
    } else if (source == m_sort_buttons[2].get()) {
        next = order == SortSize ? SortSizeDesc : SortSize;
    }
    if (next >= 0) {
        // The order is set before the list is refreshed by it; notify comes last, to find the
        // playing row at its new place.
        set_sort(next);
        m_file_list.refresh();
        notify(kStateChanged);
    }
}

void PanelFileExplorer::on_item_click(skinner::Control* source, const skinner::GridCellEvent& cell) {
    if (source != &m_file_list && source != &m_playlist_list) {
        return;
    }
    ControlListFiles& list = *static_cast<ControlListFiles*>(source);
    // A double tap plays a sound file or any row of the play list; on a folder or play list in the
    // file list it falls through and opens it like a single tap.
    if (cell.double_tap && cell.row >= 0 && cell.row < list.get_row_count()) {
        const FileItem& item = list.rows()[static_cast<size_t>(cell.row)];
        if (source == &m_playlist_list || (!item.is_folder && !item.is_playlist)) {
            list.set_current_row(cell.row);
            play_current(false, 0);
            return;
        }
    }
    if (source != &m_file_list) {
        return;
    }
    const int row = m_file_list.get_single_selected_row();
    if (row < 0) {
        return;
    }
    // A copy, since open_path refills the list this row lives in.
    const FileItem item = m_file_list.rows()[static_cast<size_t>(row)];
    if (item.is_folder) {
        open_path(item.item.path, false);
        notify_views(kEmptyNotice);
    } else if (item.is_playlist) {
        open_path(item.item.path, true);
        notify_views(kEmptyNotice);
    }
}

void PanelFileExplorer::on_selection_changed(skinner::Control* source) {
    if (source != &m_file_list && source != &m_playlist_list) {
        return;
    }
    Document::instance()->set_play_enabled(can_play(source));
    notify_views(ChangeNotice(true, false, true, false));
}

void PanelFileExplorer::on_dropdown_closed(skinner::Control* source) {
    if (source != &m_folder) {
        return;
    }
    // The combo already holds the chosen path, so open_path reads the same value as the old
    // location and selects no folder just left.
    open_path(m_folder.get_path(), false);
    notify_views(kEmptyNotice);
}

void PanelFileExplorer::notify(const ChangeNotice& notice) {
    // Handled before the playing row is marked, because opening the path's folder can change which
    // list is active.
    if (!notice.text.empty()) {
        select_path(notice.text);
    }
    if (notice.state_changed) {
        ControlListFiles& list = active_list();
        Document& document = *Document::instance();
        if (document.is_playing()) {
            list.find_current(document.get_current_file());
            if (list.get_current_row() >= 0) {
                list.ensure_row_visible(list.get_current_row());
            }
        } else {
            list.set_current_row(-1);
        }
        list.invalidate();
    }
}

// An id that matches no entry gives the first one, so the result always refers to a button; the
// constructor must have made at least one.
skinner::MenuMainButton& PanelFileExplorer::menu_entry(const std::wstring& id) {
    for (auto& entry : m_menu_entries) {
        if (entry->get_id() == id) {
            return *entry;
        }
    }
    return *m_menu_entries.front();
}

ExplorerMenuState PanelFileExplorer::menu_state() {
    ExplorerMenuState s;
    Document& document = *Document::instance();
    // Both lists are described below whichever is shown; this flag tells which one is active.
    s.playlist_mode = m_playlist_mode;
    s.record_operations = m_record_operations;
    s.show_folders = document.settings().show_folders;
    s.clipboard_has_paths = !m_clipboard_paths.empty();
    // True when the kept paths come from a folder other than the location shown now.
    s.clipboard_elsewhere = !same_path(m_clipboard_folder, get_current_folder());
    s.playing = document.is_playing();
    s.recording = document.is_recording();
    s.files_selected = m_file_list.get_selected_count();
    const int file_row = m_file_list.get_single_selected_row();
    if (file_row >= 0) {
        const FileItem& row = m_file_list.rows()[static_cast<size_t>(file_row)];
        s.single_file_is_folder = row.is_folder;
        s.single_file_is_playlist = row.is_playlist;
        s.single_file_extension = row.is_folder ? L"" : file_extension(row.name);
    }
    s.playlist_selected = m_playlist_list.get_selected_count();
    s.playlist_single_row = m_playlist_list.get_single_selected_row();
    s.playlist_rows = m_playlist_list.get_row_count();
    if (s.playlist_single_row >= 0) {
        const FileItem& row = m_playlist_list.rows()[static_cast<size_t>(s.playlist_single_row)];
        s.playlist_single_extension = file_extension(row.name);
        s.playlist_single_is_folder = row.is_folder;
    }
    return s;
}

void PanelFileExplorer::update_menu_bar(skinner::Control*) {
    if (!is_visible()) {
        return;
    }
    for (const MenuBarEntry& entry : menu_bar_entries(menu_state())) {
        skinner::MenuMainButton& button = menu_entry(entry.id);
        // Hidden first and given its visibility last, so image, separator and enabled state change
        // while the button is not shown.
        button.set_visible(false);
        button.set_image(entry.image);
        button.set_separator(entry.separator);
        button.set_enabled(entry.enabled);
        button.set_visible(entry.shown);
    }
}

void PanelFileExplorer::on_item_context_menu(skinner::Control* source, const skinner::GridCellEvent& cell) {
    if (source != &m_file_list && source != &m_playlist_list) {
        return;
    }
    const auto translate = [this](const std::wstring& id) {
        // The id doubles as the default, so an entry without a translation still has a label.
        return get_properties()->translate_with_default(id, id);
    };
    const skinner::MenuItem root = source == &m_file_list ? file_list_menu(menu_state(), translate)
                                                          : playlist_menu(menu_state(), translate);
    const std::wstring chosen =
        m_hooks.popup ? m_hooks.popup(root, cell.point) : root.popup(get_form(), cell.point);
    execute_command(chosen);
}

// Takes two texts from the dialog skin: for a key "k" the message is "k" and the caption
// "k_caption". In the form, any answer but Yes counts as no.
bool PanelFileExplorer::ask(const std::wstring& key) {
    skinner::Properties& properties = dialogs();
    const std::wstring message = properties.translate(key);
    const std::wstring caption = properties.translate(key + L"_caption");
    if (m_hooks.confirm) {
        return m_hooks.confirm(message, caption);
    }
    ConfirmForm form(get_form(), &properties, L"ConfirmYesNo");
    ErrorForm::set_text(form, caption, message);
    return form.ask() == Yes;
}
