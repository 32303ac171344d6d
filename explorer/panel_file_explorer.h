#pragma once
// The explorer page of the main window: the folder combo (whose shown path is the current location: a
// folder, or the open play list), the file list or, in play-list mode, the play-list list, the sort
// buttons and the folder-up button. It hands the listed sound files to the document as its play list,
// carries out the explorer's commands (panel_file_explorer_commands.cpp), offers them in context menus
// and in eleven menu-bar entries (explorer_menus.h), and as a document view follows what plays.
//
// The dialogs that commands open are reached through `ExplorerHooks`, which the main form fills with the
// program's dialogs; a hook left empty makes its command do nothing, and tests answer questions without
// a modal loop. UI thread only.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "document/document.h"
#include "explorer/explorer_menus.h"
#include "explorer/lists/control_list_files.h"
#include "explorer/lists/control_list_playlist.h"
#include "skinner/controls/control_button_multistate.h"
#include "skinner/controls/control_panel.h"
#include "skinner/controls/grid/control_combo_box_folder_tree.h"
#include "skinner/menus/menu_main_button.h"

struct ExplorerHooks {
    // The skin of the questions, messages and progress forms; the process's dialog skin when null.
    skinner::Properties* dialogs = nullptr;
    // Questions and messages: by default the skin's "ConfirmYesNo" and "Error" forms of the dialog skin.
    std::function<bool(const std::wstring& message, const std::wstring& caption)> confirm;
    std::function<void(const std::wstring& message, const std::wstring& caption)> error;
    // The popup menu: the chosen entry's id, empty when cancelled. By default MenuItem::popup.
    std::function<std::wstring(const skinner::MenuItem& root, skinner::Point point)> popup;
    // The dialogs of the commands; none by default.
    std::function<void(const std::wstring& path)> beam;
    std::function<int(const std::wstring& path)> bookmarks;  // a position to play from, or -1
    std::function<void(const std::wstring& path)> id3_tags;
    std::function<void(const std::wstring& path)> properties;
    std::function<void(const std::wstring& source, const std::wstring& target)> convert;
    std::function<std::optional<std::vector<std::wstring>>()> select_files;
    std::function<std::optional<std::wstring>()> select_folder;
    // Recording into a selected file, and at the play position; the document's own by default.
    std::function<void(const std::wstring& path)> record_overwrite;
    std::function<void(const std::wstring& path)> record_append;
    std::function<void()> record_insert;
};

class PanelFileExplorer : public skinner::ControlPanel, public Document::View {
  public:
    PanelFileExplorer(skinner::Container* container, const std::wstring& id, int kind = 0,
                      ExplorerHooks hooks = {});
    ~PanelFileExplorer() override;

    std::wstring get_current_folder() const;
    void open_path(const std::wstring& path, bool as_playlist);
    void refresh_list();
    void set_sort(int order);
    int update_document_playlist(bool route);
    bool play_current(bool route, int start);
    // Opens the file's folder and selects it; false when the list does not show it.
    bool select_path(const std::wstring& path);
    // Plays a file named from outside (the command line, a second start): selected where the list shows
    // it, else played on its own, but never another file of its folder.
    bool play_path(const std::wstring& path);
    bool on_navigation_key(skinner::Key key);
    // A file's or folder's new name is being typed in the active list.
    bool is_renaming();
    bool can_play(skinner::Control* list);
    void execute_command(const std::wstring& command);
    void update_menu_bar(skinner::Control* menu);
    // Lists the current location again and hands it to the document (a recording may have added a file).
    void refresh();
    // The active list's current row's path, else its one selected row's path; empty when neither.
    std::wstring get_current_file();

    // Listener.
    void on_click(skinner::Control* source, const skinner::ButtonEvent& event) override;
    void on_item_click(skinner::Control* source, const skinner::GridCellEvent& cell) override;
    void on_item_context_menu(skinner::Control* source, const skinner::GridCellEvent& cell) override;
    void on_inplace_edit_done(skinner::Control* source, const skinner::InplaceEditEvent& edit) override;
    void on_selection_changed(skinner::Control* source) override;
    void on_dropdown_closed(skinner::Control* source) override;
    // Document::View.
    void notify(const ChangeNotice& notice) override;

    ControlListFiles& file_list() { return m_file_list; }
    ControlListPlaylist& playlist_list() { return m_playlist_list; }
    ControlListFiles& active_list();
    skinner::ControlComboBoxFolderTree& folder_combo() { return m_folder; }
    skinner::ControlButtonMultistate& sort_button(int index) {
        return *m_sort_buttons[static_cast<size_t>(index)];
    }
    skinner::MenuMainButton& menu_entry(const std::wstring& id);
    bool is_playlist_mode() const { return m_playlist_mode; }
    bool is_record_operations_shown() const { return m_record_operations; }
    const std::vector<std::wstring>& clipboard_paths() const { return m_clipboard_paths; }
    ExplorerMenuState menu_state();
    ExplorerHooks& hooks() { return m_hooks; }

    // Typed names for rename, new folder and new play list: trimmed of blanks; refused (empty result)
    // when empty, "." or "..", or holding a separator or a control character.
    static std::wstring checked_name(const std::wstring& typed);

  private:
    // Commands (panel_file_explorer_commands.cpp), one operation per command name.
    using Command = void (PanelFileExplorer::*)();
    struct NamedCommand {
        const wchar_t* name;
        Command run;
    };
    static const std::vector<NamedCommand>& own_commands();
    void run_command(const std::wstring& command);
    void command_cut();
    void command_copy();
    void command_paste();
    void command_delete();
    void command_rename();
    void command_new_folder();
    void command_new_playlist();
    void command_infrared();
    void command_refresh();
    void command_route();
    void command_add_file();
    void command_add_folder();
    void command_select_all();
    void command_id3_tags();
    void command_overwrite();
    void command_append();
    void command_insert();
    void command_show_folder();
    void command_record_operation();
    void command_move_up();
    void command_move_down();
    void command_properties();
    // The selection and its folder for the next paste; `mode` as m_clipboard_mode.
    void keep_for_paste(int mode);
    // A placeholder row of the file list whose name is being typed (`kind` as m_edit_kind).
    void start_edit_of_new_row(const std::wstring& placeholder, const std::wstring& text, int kind);
    // Records into the one selected file through the hook, else through the document's own operation.
    void record_into_selected(const std::function<void(const std::wstring&)>& hook,
                              bool (Document::*record)(const std::wstring&));
    void notify_views(const ChangeNotice& notice);
    void start_edit(int row, const std::wstring& text, int kind);
    void finish_rename(const std::wstring& typed);
    void finish_new_folder(const std::wstring& typed);
    void finish_new_playlist(const std::wstring& typed);
    void convert_to_mp3();
    void show_bookmarks();
    void mail_selected();
    // Offers the paths to the open play list (sound files only are taken) and writes it back.
    void add_to_playlist(const std::vector<std::wstring>& paths);
    void move_playlist_row(int step);
    bool ask(const std::wstring& key);
    // Writes an edited play list back; a failure is shown, never passed over.
    void write_playlist();
    void show_error(const std::wstring& key, const std::wstring& source_text);
    UserSettings settings_copy() const;
    skinner::Properties& dialogs();

    ExplorerHooks m_hooks;
    skinner::ControlComboBoxFolderTree m_folder;
    ControlListFiles m_file_list;
    ControlListPlaylist m_playlist_list;
    std::vector<std::wstring> m_clipboard_paths;
    int m_clipboard_mode = 0;                        // 0 copy, 1 cut
    int m_edit_kind = 0;                             // 0 rename, 1 new folder, 2 new play list
    std::wstring m_rename_path;                      // the file a running rename was opened on
    std::vector<std::wstring> m_new_playlist_paths;  // what a new play list being named will hold
    bool m_record_operations = false;
    std::wstring m_clipboard_folder;
    std::vector<std::unique_ptr<skinner::ControlButtonMultistate>> m_sort_buttons;
    bool m_playlist_mode = false;
    std::vector<std::unique_ptr<skinner::MenuMainButton>> m_menu_entries;
};
