/*
 * Lets the user pick sound files with a folder tree, a file type combo and a file list. The tree's
 * current folder decides where the list looks, the combo's type which extensions it is given. The
 * handlers for both end in list_current_folder, which hands the folder to the list again. run
 * blocks until the form closes, after which the chosen paths are read from the list.
 */
#include "explorer/dialogs/select_file_form.h"

#include "foundation/path_text.h"
#include "skinner/controls/grid/control_list.h"
#include "skinner/controls/style.h"

namespace {

const wchar_t kDeviceRoot[] = L"/";

}  // namespace

std::vector<FileType> sound_file_types() {
    // Carries four extensions, so they are assigned after construction; it stands first because
    // the form starts on row 0.
    FileType all(L"Sound Files(*.mp3,*.wav,*.ogg,*.wma)");
    all.extensions = {L"mp3", L"wav", L"ogg", L"wma"};
    return {all, FileType(L"Mp3 files (*.mp3)", L"mp3"), FileType(L"Wav files (*.wav)", L"wav"),
            FileType(L"Ogg files (*.ogg)", L"ogg"), FileType(L"Wma files (*.wma)", L"wma")};
}

std::wstring ControlListFilesWithHeader::header_text(int column) {
    switch (column) {
        case kNameColumn:
            return translate(L"ControlListFilesHeaderName");
        case kDateColumn:
            return translate(L"ControlListFilesHeaderDate");
        case kSizeColumn:
            return translate(L"ControlListFilesHeaderSize");
        default:
            return std::wstring();
    }
}

void ControlListFilesWithHeader::paint_header_cell(int column, skinner::Canvas& canvas, skinner::Point origin,
                                                   skinner::Point size) {
    const skinner::Style& style = get_header_style();
    // The picture is drawn first, as the heading's text lies on top of it.
    style.picture.draw(canvas, origin, size);
    style.font.draw_text(canvas, style.text_colour(), header_text(column), origin, size,
                         skinner::HAlignment::Left, skinner::VAlignment::VCenter);
}

void SelectFileForm::TypeCombo::paint_item(int, int row, skinner::Canvas& canvas, skinner::Point origin,
                                           skinner::Point size, bool selected, bool highlighted) {
    const skinner::List* list = get_dropdown_list();
    if (list == nullptr || row < 0 || row >= get_item_count()) {
        return;
    }
    const skinner::Style& style = list->get_item_style(selected, highlighted);
    style.picture.draw(canvas, origin, size);
    style.font.draw_text(canvas, style.text_colour(), items()[static_cast<size_t>(row)].caption, origin, size,
                         skinner::HAlignment::Center, skinner::VAlignment::VCenter);
}

SelectFileForm::SelectFileForm(skinner::Form* parent, skinner::Properties* properties)
    : skinner::Form(parent, properties, L"SelectFiles"),
      m_tree(this, L"cbTree"),
      m_types(this, L"cbTypes"),
      m_files(this, L"lstFiles") {
    m_tree.set_path(kDeviceRoot);
    m_types.items() = sound_file_types();
    m_types.set_selected_index(0);
    show_sound_files(m_files);
    // Called after the tree has been given its path, so the form opens on the root's files.
    list_current_folder();
}

SelectFileForm::~SelectFileForm() = default;

bool SelectFileForm::run() {
    do_modal();
    return m_ok;
}

// Reads the live list, so the form must still exist when this is called after run.
std::vector<std::wstring> SelectFileForm::get_selected_paths() const {
    return m_files.get_selected_paths();
}

void SelectFileForm::on_click(skinner::Control* control, const skinner::ButtonEvent&) {
    const std::wstring& name = control->get_id();
    if (name == L"btnOk" || name == L"btnCancel") {
        // One assignment serves both buttons: btnCancel writes false, which also withdraws a true
        // left by an earlier run.
        m_ok = name == L"btnOk";
        close();
    } else if (name == L"btnUp") {
        go_up();
    }
}

void SelectFileForm::on_selection_changed(skinner::Control* source) {
    if (source == &m_tree) {
        list_current_folder();
    }
}

void SelectFileForm::on_dropdown_closed(skinner::Control* source) {
    const int index = m_types.get_selected_index();
    // Other dropdowns are ignored, and without a valid row the filter stays as it was.
    if (source != &m_types || index < 0 || index >= m_types.get_item_count()) {
        return;
    }
    // Emptied first because types are added one by one: going from the first row to the Mp3 row
    // must leave mp3 alone, not all four.
    m_files.clear_file_types();
    for (const std::wstring& extension : m_types.items()[static_cast<size_t>(index)].extensions) {
        m_files.add_file_type(extension);
    }
    list_current_folder();
}

void SelectFileForm::go_up() {
    // At the device root there is no parent: nothing happens. The tree's root stays the device root.
    const std::wstring parent = parent_folder_of(get_current_folder());
    if (parent.empty()) {
        return;
    }
    m_tree.get_path_frame().set_text(parent);
    // Called directly, so the listing does not depend on the tree reporting the new text.
    list_current_folder();
}

void SelectFileForm::list_current_folder() {
    m_files.set_folder(get_current_folder());
}
