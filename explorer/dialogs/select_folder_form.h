#pragma once
// The modal folder chooser: a folder tree from the device root and a frame showing the folder selected in
// it ("My Device" for the root). `run` answers whether the user confirmed with "btnOk". UI thread only.
#include <string>

#include "skinner/controls/grid/control_path_frame.h"
#include "skinner/controls/grid/control_tree_folder.h"
#include "skinner/forms/form.h"

class SelectFolderForm : public skinner::Form {
  public:
    SelectFolderForm(skinner::Form* parent, skinner::Properties* properties);
    ~SelectFolderForm() override;

    bool run();
    // The folder of the tree's current row; empty when the tree has no node there.
    std::wstring get_selected_folder();

    skinner::ControlPathFrame& name_frame() { return m_name; }
    skinner::ControlTreeFolderSelectionStrategySingleRow& tree() { return m_tree; }

    void on_click(skinner::Control* control, const skinner::ButtonEvent& event) override;
    void on_selection_changed(skinner::Control* source) override;

  private:
    bool m_ok = false;
    skinner::ControlPathFrame m_name;
    skinner::ControlTreeFolderSelectionStrategySingleRow m_tree;
};
