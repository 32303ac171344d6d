#pragma once
// The skinned list of one folder's files and folders: seven columns (icon, gap, name, gap, date, gap,
// size), one row per entry whose extension is registered (with its icon "Icon" + extension), folders
// while the key "Folder" is registered, sorted in one of seven orders with folders first and play
// lists next. Several rows may be selected (a tap selects one, a drag the block from it); one row may be
// current (the item the document plays), drawn in the "ItemCurrent" font.
//
// Rows hold their texts and their lower-case sort names ready-made: a folder is walked and stat'ed once
// per set_folder, a sort compares prepared keys, and painting formats nothing. UI thread only.
#include <map>
#include <string>
#include <vector>

#include "explorer/lists/file_item.h"
#include "skinner/controls/control_edit.h"
#include "skinner/controls/grid/control_grid.h"
#include "skinner/controls/grid/grid_selection_strategies.h"
#include "skinner/draw/font.h"
#include "skinner/draw/picture.h"

class ControlListFiles : public skinner::ControlGrid, public skinner::GridSelectionStrategyMultiRowCE {
  public:
    static constexpr int kNameColumn = 2;
    static constexpr int kDateColumn = 4;
    static constexpr int kSizeColumn = 6;

    ControlListFiles(skinner::Container* container, const std::wstring& id, int kind = 0);
    ~ControlListFiles() override;

    // Extensions in lower case without the dot, or "Folder"; the first registration keeps its picture.
    void add_file_type(const std::wstring& extension);
    void remove_file_type(const std::wstring& extension);
    void clear_file_types();
    bool has_file_type(const std::wstring& extension) const { return m_file_types.count(extension) != 0; }

    // Lists the folder afresh (selection cleared, no current row, a running in-place edit cancelled)
    // and sorts.
    void set_folder(const std::wstring& folder);
    const std::wstring& get_folder() const { return m_folder; }
    // Adds the folder's entries (not recursive, in the walk's order), clears the selection, lays out.
    void scan_folder(const std::wstring& folder);
    // A row for a file whose lower-case extension is registered; nothing otherwise. No sort, no paint.
    virtual void add_file(const std::wstring& path);
    void add_folder(const std::wstring& path);
    // A row that names nothing yet (the new folder or new play list being named).
    void add_placeholder(const std::wstring& icon_key);

    void set_sort_order(int order);
    int get_sort_order() const { return m_sort_order; }
    // Sorts the rows (selection kept with its rows); a running in-place edit is cancelled.
    void sort();

    void set_current_row(int row) { m_current_row = row; }
    int get_current_row() const { return m_current_row; }
    // The first row of that path becomes current (or none) and is brought into view; repaints.
    void set_current_path(const std::wstring& path);
    // The same without scrolling or painting.
    void find_current(const std::wstring& path);
    // Only the first row of that path is selected, and brought into view.
    // Selects the row of that path alone; false (and nothing selected) when the list does not show it.
    bool select_path(const std::wstring& path);
    int get_first_selected() const;
    std::wstring get_single_selected_path() const;
    std::wstring get_current_path() const;
    std::vector<std::wstring> get_selected_paths() const;
    int get_selected_count() const { return static_cast<int>(get_selected_rows().size()); }
    // Exactly one row selected: that row, else -1.
    int get_single_selected_row() const;
    // The row's path (the folder joined with its name); empty outside the rows.
    std::wstring get_row_path(int row) const;

    std::vector<FileItem>& rows() { return m_rows; }
    const std::vector<FileItem>& rows() const { return m_rows; }
    skinner::ControlEdit& rename_edit() { return m_rename_edit; }
    int get_column_width_value(int column) const;

    // Grid.
    int get_row_count() override { return static_cast<int>(m_rows.size()); }
    int get_column_count() override { return 7; }
    int get_column_width(int column) override;
    void paint_cell(int column, int row, skinner::Canvas& canvas, skinner::Point origin, skinner::Point size,
                    bool selected, bool highlighted) override;
    void refresh_properties() override;

  protected:
    void append_row(const std::wstring& path, const std::wstring& key, const PlaylistItem& item);
    const std::map<std::wstring, skinner::Picture>& file_types() const { return m_file_types; }

  private:
    void refresh_layout();
    void bring_into_view(int row);

    // The facts of the entry being walked (scan_folder), so that its row needs no second look.
    const device::EntryFacts* m_walk_facts = nullptr;

    std::vector<FileItem> m_rows;
    skinner::ControlEdit m_rename_edit;
    std::map<std::wstring, skinner::Picture> m_file_types;
    int m_icon_width = 0;
    int m_name_width = 0;
    int m_date_width = 0;
    int m_size_width = -1;
    int m_indent_width = 0;
    std::wstring m_folder;
    skinner::Font m_current_font;
    int m_current_row = -1;
    int m_sort_order = SortNone;
};

// The four sound types ("wav", "mp3", "ogg", "wma") and the play-list type ("m3u").
void show_sound_files(ControlListFiles& list);
void show_playlist_files(ControlListFiles& list);
