// The explorer's commands, a table from command name to its operation, and the end of its in-place edits
// (rename, new folder, new play list).
#include <algorithm>

#include "device/system/desktop_opener.h"
#include "document/helpers/file_names.h"
#include "document/helpers/texts.h"
#include "document/playlist/list_m3u.h"
#include "document/settings/dialog_properties.h"
#include "explorer/file_operations/error_form.h"
#include "explorer/file_operations/explorer_manager.h"
#include "explorer/panel_file_explorer.h"
#include "foundation/file_info.h"
#include "foundation/log.h"
#include "foundation/path_text.h"
#include "skinner/forms/form.h"

namespace {

// Command names are looked up in a fixed table and run as member functions, which work on the file
// list or, in playlist mode, on the rows of the open playlist. Cut and copy only remember paths;
// paste later moves or copies the files, or adds them to the playlist. Rename, new folder and new
// playlist only open an in-place edit, and its kind and paths wait in members until
// on_inplace_edit_done checks the typed name and finishes the job. Playlist edits change the list
// in memory first and then go through write_playlist.
const ChangeNotice kEmptyNotice;

}  // namespace

// The notice goes out after the command has run, even for an unknown name; run_command itself adds
// none.
void PanelFileExplorer::execute_command(const std::wstring& command) {
    run_command(command);
    notify_views(kSelectionChanged);
}

// The table is built on the first call and then shared, so the reference stays valid. A new
// command needs a row here and a member function without arguments, since run_command calls it
// through the pointer.
const std::vector<PanelFileExplorer::NamedCommand>& PanelFileExplorer::own_commands() {
    static const std::vector<NamedCommand> commands{
        {L"Cut", &PanelFileExplorer::command_cut},
        {L"Copy", &PanelFileExplorer::command_copy},
        {L"Paste", &PanelFileExplorer::command_paste},
        {L"Delete", &PanelFileExplorer::command_delete},
        {L"Rename", &PanelFileExplorer::command_rename},
        {L"NewFolder", &PanelFileExplorer::command_new_folder},
        {L"NewPlaylist", &PanelFileExplorer::command_new_playlist},
        {L"Infrared", &PanelFileExplorer::command_infrared},
        {L"Mail", &PanelFileExplorer::mail_selected},
        {L"Bookmarks", &PanelFileExplorer::show_bookmarks},
        {L"WavToMp3", &PanelFileExplorer::convert_to_mp3},
        {L"Refresh", &PanelFileExplorer::command_refresh},
        {L"Route", &PanelFileExplorer::command_route},
        {L"AddFile", &PanelFileExplorer::command_add_file},
        {L"AddFolder", &PanelFileExplorer::command_add_folder},
        {L"SelectAll", &PanelFileExplorer::command_select_all},
        {L"Id3Tags", &PanelFileExplorer::command_id3_tags},
        {L"Overwrite", &PanelFileExplorer::command_overwrite},
        {L"Append", &PanelFileExplorer::command_append},
        {L"Insert", &PanelFileExplorer::command_insert},
        {L"ShowFolder", &PanelFileExplorer::command_show_folder},
        {L"RecordOperation", &PanelFileExplorer::command_record_operation},
        {L"MoveUp", &PanelFileExplorer::command_move_up},
        {L"MoveDown", &PanelFileExplorer::command_move_down},
        {L"Properties", &PanelFileExplorer::command_properties},
    };
    return commands;
}

// A name the explorer does not know does nothing.
void PanelFileExplorer::run_command(const std::wstring& command) {
    for (const NamedCommand& c : own_commands()) {
        if (command == c.name) {
            (this->*c.run)();
            return;
        }
    }
}

void PanelFileExplorer::command_cut() {
    keep_for_paste(1);
}

void PanelFileExplorer::command_copy() {
    keep_for_paste(0);
}

// Nothing on disk changes here: mode 1 makes command_paste move the paths, 0 makes it copy them.
// Each call replaces what was remembered before.
void PanelFileExplorer::keep_for_paste(int mode) {
    m_clipboard_folder = get_current_folder();
    m_clipboard_paths = m_file_list.get_selected_paths();
    m_clipboard_mode = mode;
}

// In playlist mode the paths are only added as rows, even after a cut, and are kept, so they can
// be pasted again. Otherwise the files are moved or copied and the paths then forgotten, so a
// second paste touches no file.
void PanelFileExplorer::command_paste() {
    m_clipboard_folder.clear();
    if (m_playlist_mode) {
        add_to_playlist(m_clipboard_paths);
    } else if (!m_clipboard_paths.empty()) {
        ExplorerManager manager(get_form(), &dialogs(), L"Confirm5Way");
        if (m_clipboard_mode == 1) {
            manager.move(m_clipboard_paths, get_current_folder());
        } else {
            manager.copy(m_clipboard_paths, get_current_folder());
        }
        refresh_list();
        m_clipboard_paths.clear();
    }
    update_document_playlist(false);
}

// In playlist mode only rows are taken out, without a question, and ExplorerManager is never
// reached. In the file list the user is asked first, but not when nothing is selected.
void PanelFileExplorer::command_delete() {
    m_clipboard_folder.clear();
    if (m_playlist_mode) {
        m_playlist_list.remove_selected_rows();
        m_playlist_list.refresh();
        write_playlist();
    } else if (m_file_list.get_selected_count() > 0 && ask(L"on_delete")) {
        ExplorerManager manager(get_form(), &dialogs(), L"Confirm5Way");
        manager.remove(m_file_list.get_selected_paths());
        refresh_list();
        // The remembered paths may name files just removed, so a later paste must not use them.
        m_clipboard_paths.clear();
    }
    update_document_playlist(false);
    notify(kStateChanged);
}

void PanelFileExplorer::command_rename() {
    const int row = m_file_list.get_single_selected_row();
    if (row < 0) {
        return;
    }
    start_edit(row, base_name_of(m_file_list.rows()[static_cast<size_t>(row)].name), 0);
    // This must follow start_edit, which clears m_rename_path; set earlier, it would be empty at
    // commit and finish_rename would do nothing.
    m_rename_path = m_file_list.get_row_path(row);
    notify(kStateChanged);
}

void PanelFileExplorer::command_new_folder() {
    if (settings_copy().show_folders && !m_playlist_mode) {
        start_edit_of_new_row(L"Folder", unique_file_name(get_current_folder(), L"NewFolder", L""), 1);
    }
}

void PanelFileExplorer::command_new_playlist() {
    if (m_playlist_mode) {
        return;
    }
    // The selection goes into the new list only: the clipboard (a cut still to be pasted, say) stays as
    // it was.
    m_new_playlist_paths = m_file_list.get_selected_paths();
    // The selected paths are taken before this call, because it selects just the placeholder row.
    start_edit_of_new_row(L"m3u", unique_file_name(get_current_folder(), L"NewPlaylist", L"m3u"), 2);
}

// The edit needs a row to stand on before the folder or playlist exists, so a placeholder is added
// at the end. With 5 rows before, it is row 5 of 6, counted from 0.
void PanelFileExplorer::start_edit_of_new_row(const std::wstring& placeholder, const std::wstring& text,
                                              int kind) {
    m_file_list.add_placeholder(placeholder);
    m_file_list.refresh();
    const int row = m_file_list.get_row_count() - 1;
    m_file_list.select_only(row);
    start_edit(row, text, kind);
}

void PanelFileExplorer::command_infrared() {
    if (m_file_list.get_selected_count() > 0 && m_hooks.beam) {
        m_hooks.beam(m_file_list.get_row_path(m_file_list.get_first_selected()));
    }
}

void PanelFileExplorer::command_refresh() {
    refresh_list();
    update_document_playlist(false);
}

void PanelFileExplorer::command_route() {
    const int row = m_file_list.get_single_selected_row();
    if (!m_playlist_mode && row >= 0) {
        m_file_list.set_current_row(row);
        play_current(true, 0);
    }
}

void PanelFileExplorer::command_add_file() {
    if (m_hooks.select_files) {
        if (const auto paths = m_hooks.select_files()) {
            add_to_playlist(*paths);
        }
    }
}

void PanelFileExplorer::command_add_folder() {
    if (m_playlist_mode && m_hooks.select_folder) {
        if (const auto folder = m_hooks.select_folder()) {
            m_playlist_list.scan_folder(*folder);
            m_playlist_list.mark_changed();
            m_playlist_list.refresh();
            write_playlist();
        }
    }
}

void PanelFileExplorer::command_select_all() {
    m_playlist_list.select_range(0, m_playlist_list.get_row_count() - 1);
}

void PanelFileExplorer::command_id3_tags() {
    const std::wstring path = active_list().get_single_selected_path();
    if (!path.empty() && file_extension(path) == L"mp3" && m_hooks.id3_tags) {
        m_hooks.id3_tags(path);
    }
}

void PanelFileExplorer::command_overwrite() {
    record_into_selected(m_hooks.record_overwrite, &Document::record_overwrite);
}

void PanelFileExplorer::command_append() {
    record_into_selected(m_hooks.record_append, &Document::record_append);
}

// Overwrite and append differ only in the hook and the Document method they pass in. A hook that
// is set takes the place of the Document call, so the two never both run.
void PanelFileExplorer::record_into_selected(const std::function<void(const std::wstring&)>& hook,
                                             bool (Document::*record)(const std::wstring&)) {
    const int row = m_file_list.get_single_selected_row();
    if (row < 0) {
        return;
    }
    const std::wstring path = m_file_list.get_row_path(row);
    if (hook) {
        hook(path);
    } else {
        (Document::instance()->*record)(path);
    }
}

void PanelFileExplorer::command_insert() {
    if (m_hooks.record_insert) {
        m_hooks.record_insert();
    } else {
        Document::instance()->record_insert_at_play_position();
    }
}

void PanelFileExplorer::command_show_folder() {
    // The flag is flipped in a local copy that is handed back whole, so the other settings return
    // as they were read.
    UserSettings settings = settings_copy();
    settings.show_folders = !settings.show_folders;
    Document::instance()->set_settings(settings);
    refresh_list();
}

void PanelFileExplorer::command_record_operation() {
    m_record_operations = !m_record_operations;
}

void PanelFileExplorer::command_move_up() {
    move_playlist_row(-1);
}

void PanelFileExplorer::command_move_down() {
    move_playlist_row(1);
}

void PanelFileExplorer::command_properties() {
    const std::wstring path = active_list().get_single_selected_path();
    if (!path.empty() && m_hooks.properties) {
        m_hooks.properties(path);
    }
}

// The batch is written once, after the last add, so ten files cost one write. An empty batch still
// marks the playlist as changed and writes it.
void PanelFileExplorer::add_to_playlist(const std::vector<std::wstring>& paths) {
    for (const auto& path : paths) {
        m_playlist_list.add_file(path);
    }
    m_playlist_list.mark_changed();
    m_playlist_list.refresh();
    write_playlist();
}

void PanelFileExplorer::move_playlist_row(int step) {
    const int row = m_playlist_list.get_single_selected_row();
    const int other = row + step;
    // The row needs its own test: with no single selection, -1 and step 1 give other = 0, which
    // looks valid. With 5 rows, moving row 4 down gives other = 5 and stops here.
    if (!m_playlist_mode || row < 0 || other < 0 || other >= m_playlist_list.get_row_count()) {
        return;
    }
    m_playlist_list.swap_rows(row, other);
    m_playlist_list.select_only(other);
    m_playlist_list.ensure_column_visible(0);
    // The row below the moved one is brought into view first, and the moved row last, so that it
    // has the final say. With 5 rows, moving row 2 down shows row 4, then row 3; moving it up
    // shows row 2, then row 1.
    if (step < 0) {
        m_playlist_list.ensure_row_visible(row);
    } else if (other + 1 < m_playlist_list.get_row_count()) {
        m_playlist_list.ensure_row_visible(other + 1);
    }
    m_playlist_list.ensure_row_visible(other);
    m_playlist_list.refresh();
    write_playlist();
}

void PanelFileExplorer::mail_selected() {
    if (m_file_list.get_selected_count() == 0) {
        return;
    }
    // An argument vector, never a command line: quotes and blanks in the path reach the mailer as they are.
    const std::wstring path = m_file_list.get_row_path(m_file_list.get_first_selected());
    if (!device::mail_with_attachment(path)) {
        os::log() << L"The mail program could not be started for " << path << L"\n";
    }
}

void PanelFileExplorer::show_bookmarks() {
    ControlListFiles& list = active_list();
    const int row = list.get_single_selected_row();
    if (row < 0 || !m_hooks.bookmarks) {
        return;
    }
    const std::wstring path = list.get_row_path(row);
    const int position = m_hooks.bookmarks(path);
    // A negative position means that nothing is to be played.
    if (position >= 0) {
        list.set_current_row(row);
        play_current(false, position);
    }
    // The hook may have changed the bookmarks of the current file, so they are reloaded even when
    // no position was chosen.
    if (same_path(Document::instance()->get_current_file(), path)) {
        Document::instance()->reload_bookmarks();
    }
}

void PanelFileExplorer::convert_to_mp3() {
    const std::wstring source = m_file_list.get_single_selected_path();
    // Only a WAV file converts: an MP3 would name itself as the target, and overwriting it would delete it.
    if (source.empty() || file_extension(source) != L"wav") {
        return;
    }
    const std::wstring target = change_extension(source, L"mp3");
    // The hook is tested before the overwrite question, so the user is not asked about a
    // conversion that cannot run.
    if (same_path(source, target) || !m_hooks.convert) {
        return;
    }
    ExplorerManager manager(get_form(), &dialogs(), L"ConfirmYesNo");
    bool cancel = false;
    if (!manager.confirm_overwrite(cancel, L"", target)) {
        return;
    }
    m_hooks.convert(source, target);
    refresh_list();
    select_path(target);
}

// The kind decides which method a commit reaches: 0 finish_rename, 1 finish_new_folder, 2
// finish_new_playlist. The rename path is cleared so that an edit of a new row cannot carry the
// path of an earlier rename.
void PanelFileExplorer::start_edit(int row, const std::wstring& text, int kind) {
    m_edit_kind = kind;
    m_rename_path.clear();
    m_file_list.rename_edit().set_text(text);
    m_file_list.start_inplace_edit(&m_file_list.rename_edit(), ControlListFiles::kNameColumn, row);
}

// An empty result means the name is refused. Blanks and tabs are cut at both ends and kept inside:
// two blanks, "mix 1" and a tab give first = 2 and last = 6, so five characters remain.
std::wstring PanelFileExplorer::checked_name(const std::wstring& typed) {
    const size_t first = typed.find_first_not_of(L" \t");
    if (first == std::wstring::npos) {
        return {};
    }
    const size_t last = typed.find_last_not_of(L" \t");
    const std::wstring name = typed.substr(first, last - first + 1);
    if (name == L"." || name == L"..") {
        return {};
    }
    for (const wchar_t c : name) {
        // A separator would turn the name into a path and could put the result in another folder.
        if (c == L'/' || c == L'\\' || c < 32 || c == 127) {
            return {};
        }
    }
    return name;
}

void PanelFileExplorer::on_inplace_edit_done(skinner::Control* source,
                                             const skinner::InplaceEditEvent& edit) {
    if (source != &m_file_list) {
        return;
    }
    if (edit.commit) {
        const std::wstring typed = m_file_list.rename_edit().get_text();
        const std::wstring name = checked_name(typed);
        if (name.empty()) {
            show_error(L"on_bad_file_name", typed);
        } else if (m_edit_kind == 0) {
            finish_rename(name);
        } else if (m_edit_kind == 1) {
            finish_new_folder(name);
        } else {
            finish_new_playlist(name);
        }
    }
    // These steps follow a commit, a refused name and a cancel alike, so no path is left over for
    // the next edit.
    m_rename_path.clear();
    m_new_playlist_paths.clear();
    refresh_list();
}

void PanelFileExplorer::finish_rename(const std::wstring& name) {
    // The file the edit was opened on, whatever row it stands on now.
    const std::wstring old_path = m_rename_path;
    if (m_file_list.get_selected_count() != 1 || old_path.empty()) {
        return;
    }
    std::wstring new_path = join_path(without_trailing_slash(parent_folder_of(old_path)), name);
    // A file keeps its extension whatever was typed; a folder's name is taken as typed.
    const FileInfo old_info(old_path);
    // For /music/a.mp3, typing "b" first gives /music/b and then /music/b.mp3. A file without an
    // extension takes the typed name whole.
    if (!old_info.is_folder() && !extension_of(old_path).empty()) {
        new_path = change_extension(new_path, extension_of(old_path));
    }
    if (same_path(new_path, old_path) || os::to_lower(new_path) == os::to_lower(old_path)) {
        return;
    }
    ExplorerManager manager(get_form(), &dialogs(), L"ConfirmYesNo");
    manager.rename(old_path, file_name_of(new_path));
}

void PanelFileExplorer::finish_new_folder(const std::wstring& name) {
    FileInfo location(get_current_folder());
    if (!location.create_folder(name)) {
        show_error(L"on_create_folder_error", name);
    }
}

// An empty list is saved and opened first, because the remembered selection is added through
// m_playlist_list, which must hold the new list by then.
void PanelFileExplorer::finish_new_playlist(const std::wstring& name) {
    const std::wstring path = join_path(get_current_folder(), name) + L".m3u";
    if (FileInfo(path).exists()) {
        ExplorerManager manager(get_form(), &dialogs(), L"ConfirmYesNo");
        bool cancel = false;
        if (!manager.confirm_overwrite(cancel, L"new playlist", path)) {
            return;
        }
        manager.remove({path});
    }
    playlist::ListM3U empty;
    if (!empty.save(path)) {
        show_error(L"on_create_playlist_error", name);
        return;
    }
    open_path(path, true);
    // If opening did not lead to playlist mode, the remembered paths are not added.
    if (m_playlist_mode) {
        add_to_playlist(m_new_playlist_paths);
        update_document_playlist(false);
        notify_views(kSelectionChanged);
    }
    notify_views(kEmptyNotice);
}

// One key gives both texts, such as on_bad_file_name and on_bad_file_name_caption. The source text
// replaces %src% in the message only. An error hook takes the place of the modal form.
void PanelFileExplorer::show_error(const std::wstring& key, const std::wstring& source_text) {
    skinner::Properties& properties = dialogs();
    const std::wstring message = replace_all(properties.translate(key), L"%src%", source_text);
    const std::wstring caption = properties.translate(key + L"_caption");
    if (m_hooks.error) {
        m_hooks.error(message, caption);
        return;
    }
    ErrorForm form(get_form(), &properties);
    ErrorForm::set_text(form, caption, message);
    form.do_modal();
}

// Without a playlist nothing is written and no error is shown. A failed write is reported, but the
// change in memory is not undone here.
void PanelFileExplorer::write_playlist() {
    if (m_playlist_list.has_playlist() && !m_playlist_list.write_back()) {
        show_error(L"on_playlist_save_error", m_playlist_list.get_playlist_path());
    }
}
