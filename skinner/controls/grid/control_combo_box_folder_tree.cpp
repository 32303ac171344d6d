/*
 * Ties a path frame and a drop-down folder tree together. Each opening builds a new tree on the
 * stored root and looks up the path in the frame; each change of the tree's selection writes the
 * path back, and closing destroys the tree.
 */
#include "skinner/controls/grid/control_combo_box_folder_tree.h"

#include "skinner/forms/form.h"

namespace skinner {

ControlComboBoxFolderTree::ControlComboBoxFolderTree(Container* container, const std::wstring& id, int kind)
    : ControlComboBox(container, id, kind), m_path_frame(&inner(), get_string_property(L"EditKind", L""), 1) {
    // While the base constructor runs, get_edit_control does not yet reach this class, so the
    // layout is run here, once the frame exists.
    relayout();
}

ControlComboBoxFolderTree::~ControlComboBoxFolderTree() {
    m_tree.reset();
}

void ControlComboBoxFolderTree::set_path(const std::wstring& path) {
    m_root_path = path;
    m_path_frame.set_text(path);
}

std::unique_ptr<Form> ControlComboBoxFolderTree::create_dropdown_form(Point origin, Point size) {
    std::unique_ptr<Form> form = ControlComboBox::create_dropdown_form(origin, size);
    m_tree.reset();
    m_tree = std::make_unique<ControlTreeFolderSelectionStrategySingleRow>(
        form.get(), get_string_property(L"TreeKind", L""), 1);
    m_tree->set_focus();
    m_tree->set_root_folder(m_root_path);
    // The root has to be set before this search. A path that is not found leaves the tree's
    // current row alone.
    if (ControlTreeFolderNode* node = m_tree->find_node(m_path_frame.get_text())) {
        const int row = node->get_row();
        m_tree->set_current_row(row);
        m_tree->ensure_row_visible(row);
    }
    return form;
}

void ControlComboBoxFolderTree::on_selection_changed(Control* source) {
    if (m_tree != nullptr && source == m_tree.get()) {
        const ControlTreeFolderNode* node = m_tree->get_current_node();
        m_path_frame.set_text(node != nullptr ? node->get_path() : std::wstring());
        // The combo box replaces the tree as the source.
        ControlComboBox::on_selection_changed(this);
        return;
    }
    ControlComboBox::on_selection_changed(source);
}

void ControlComboBoxFolderTree::on_dropdown_closed(Control* source) {
    ControlComboBox::on_dropdown_closed(source);
    m_tree.reset();
}

void ControlComboBoxFolderTree::on_item_click(Control* source, const GridCellEvent& cell) {
    close_dropdown_window();
    ControlComboBox::on_item_click(source, cell);
}

}  // namespace skinner
