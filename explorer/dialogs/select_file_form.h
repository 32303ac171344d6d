#pragma once
// The modal file chooser: a drop-down folder tree, the sound files of the folder shown in the explorer's
// file list with a header row (no folders: the tree and "btnUp" change the folder), and a type combo that
// narrows the list to one kind of sound file. `run` answers whether the user confirmed with "btnOk"; the
// chosen files are then `get_selected_paths` (also `get_selected_files`). UI thread only.
#include <string>
#include <vector>

#include "explorer/lists/control_list_files.h"
#include "skinner/controls/grid/control_combo_box_folder_tree.h"
#include "skinner/controls/grid/control_combo_box_generic.h"
#include "skinner/forms/form.h"

// One row of the type combo: its caption and the lower-case extensions (no dot) it lists.
struct FileType {
    FileType() = default;
    explicit FileType(std::wstring type_caption) : caption(std::move(type_caption)) {}
    FileType(std::wstring type_caption, std::wstring extension)
        : caption(std::move(type_caption)), extensions{std::move(extension)} {}

    std::wstring caption;
    std::vector<std::wstring> extensions;
};

// The five rows of the type combo: every sound type first, then one row per type.
std::vector<FileType> sound_file_types();

// The explorer's file list with a header row as high as a row: "Name", "Date" and "Size" over their
// columns (translated), blank over the icon.
class ControlListFilesWithHeader : public ControlListFiles {
  public:
    using ControlListFiles::ControlListFiles;

    int get_header_height() override { return get_row_height(0); }
    void paint_header_cell(int column, skinner::Canvas& canvas, skinner::Point origin,
                           skinner::Point size) override;
    // The text over a column ("" for the icon and the gaps).
    std::wstring header_text(int column);
};

class SelectFileForm : public skinner::Form {
  public:
    // The read-only combo of the file types; its frame shows the selected row's caption.
    class TypeCombo : public skinner::ControlComboBoxGenericReadonly<FileType> {
      public:
        using skinner::ControlComboBoxGenericReadonly<FileType>::ControlComboBoxGenericReadonly;

        std::wstring get_item_text(const FileType& type) const override { return type.caption; }
        void paint_item(int column, int row, skinner::Canvas& canvas, skinner::Point origin,
                        skinner::Point size, bool selected, bool highlighted) override;
    };

    SelectFileForm(skinner::Form* parent, skinner::Properties* properties);
    ~SelectFileForm() override;

    bool run();
    // The full paths of the selected rows of the file list; read only after `run` answered true.
    std::vector<std::wstring> get_selected_paths() const;
    // The same (the name the main form's "AddFile" command uses).
    std::vector<std::wstring> get_selected_files() const { return get_selected_paths(); }

    // The folder listed: the text of the folder combo's path frame.
    const std::wstring& get_current_folder() const { return m_tree.get_path(); }

    skinner::ControlComboBoxFolderTree& folder_combo() { return m_tree; }
    TypeCombo& type_combo() { return m_types; }
    ControlListFilesWithHeader& file_list() { return m_files; }

    void on_click(skinner::Control* control, const skinner::ButtonEvent& event) override;
    void on_selection_changed(skinner::Control* source) override;
    void on_dropdown_closed(skinner::Control* source) override;

  private:
    void go_up();
    void list_current_folder();

    bool m_ok = false;
    skinner::ControlComboBoxFolderTree m_tree;
    TypeCombo m_types;
    ControlListFilesWithHeader m_files;
};
