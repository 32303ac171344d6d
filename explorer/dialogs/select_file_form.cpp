#include "explorer/dialogs/select_file_form.h"

SelectFileForm::SelectFileForm(skinner::Form* parent, skinner::Properties* properties)
    : skinner::Form(parent, properties, L"SelectFile") {}

SelectFileForm::~SelectFileForm() = default;

bool SelectFileForm::run() {
    do_modal();
    return m_ok;
}

std::vector<std::wstring> SelectFileForm::get_selected_files() {
    return {};
}
