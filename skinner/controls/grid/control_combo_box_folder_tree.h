#pragma once
// A combo box that chooses a folder: its edit area is a path frame (the KIND "EditKind") and its
// drop-down a folder tree (the KIND "TreeKind") over the root path set with set_path, opened at the
// folder shown. Choosing a folder in the drop-down shows its path and tells the container at once; the
// root path changes only through set_path, so every opening starts from the same root and selects the
// folder last shown. UI thread only.
#include <memory>
#include <string>

#include "skinner/controls/control_combo_box.h"
#include "skinner/controls/grid/control_path_frame.h"
#include "skinner/controls/grid/control_tree_folder.h"

namespace skinner {

class ControlComboBoxFolderTree : public ControlComboBox {
  public:
    ControlComboBoxFolderTree(Container* container, const std::wstring& id, int kind = 0);
    ~ControlComboBoxFolderTree() override;

    // The root of the next drop-down and the path shown.
    void set_path(const std::wstring& path);
    const std::wstring& get_path() const { return m_path_frame.get_text(); }
    const std::wstring& get_root_path() const { return m_root_path; }
    ControlPathFrame& get_path_frame() { return m_path_frame; }
    // The drop-down's tree while it is open.
    ControlTreeFolderSelectionStrategySingleRow* get_dropdown_tree() const { return m_tree.get(); }

    Control* get_edit_control() override { return &m_path_frame; }
    std::unique_ptr<Form> create_dropdown_form(Point origin, Point size) override;
    void on_selection_changed(Control* source) override;
    void on_dropdown_closed(Control* source) override;
    void on_item_click(Control* source, const GridCellEvent& cell) override;

  private:
    std::wstring m_root_path;
    ControlPathFrame m_path_frame;
    std::unique_ptr<ControlTreeFolderSelectionStrategySingleRow> m_tree;
};

}  // namespace skinner
