/*
 * Keeps the path frame in step with the tree's current row while the dialog is open, and leaves
 * the confirmation and the folder to be read once the modal loop has ended.
 */
#include "explorer/dialogs/select_folder_form.h"

namespace {

const wchar_t kDeviceRoot[] = L"/";

}  // namespace

SelectFolderForm::SelectFolderForm(skinner::Form* parent, skinner::Properties* properties)
    : skinner::Form(parent, properties, L"SelectFolder"),
      m_name(this, L"frmName"),
      m_tree(this, L"treeFolders") {
    m_tree.set_root_folder(kDeviceRoot);
    m_name.set_text(kDeviceRoot);
}

SelectFolderForm::~SelectFolderForm() = default;

bool SelectFolderForm::run() {
    do_modal();
    return m_ok;
}

std::wstring SelectFolderForm::get_selected_folder() {
    // The cast is unchecked, so the tree may hold nothing but ControlTreeFolderNode nodes.
    const auto* node =
        static_cast<skinner::ControlTreeFolderNode*>(m_tree.get_node_at_row(m_tree.get_current_row()));
    return node == nullptr ? std::wstring() : node->get_path();
}

void SelectFolderForm::on_click(skinner::Control* control, const skinner::ButtonEvent&) {
    const std::wstring& name = control->get_id();
    if (name == L"btnOk" || name == L"btnCancel") {
        // Stored before the form closes, because run returns it as soon as do_modal ends.
        m_ok = name == L"btnOk";
        close();
    }
}

void SelectFolderForm::on_selection_changed(skinner::Control* source) {
    if (source == &m_tree) {
        m_name.set_text(get_selected_folder());
    }
}
