/*
 * Ties the progress form's controls to skin elements by name and latches a Cancel click, without
 * itself closing the form or stopping the work.
 */
#include "explorer/file_operations/file_progress_form.h"

FileProgressForm::FileProgressForm(skinner::Form* parent, skinner::Properties* properties)
    : skinner::Form(parent, properties, L"FileProgress"),
      m_file_name(this, L"frmFileName"),
      m_caption(this, L"frmCaption"),
      m_message(this, L"frmMessage"),
      m_progress_file(this, L"pbProgressFile"),
      m_progress_total(this, L"pbProgressTotal"),
      m_cancel(this, L"btnCancel") {}

FileProgressForm::~FileProgressForm() = default;

void FileProgressForm::on_click(skinner::Control* source, const skinner::ButtonEvent&) {
    // The sender is matched by address, so clicks from other controls change nothing, and repeated
    // Cancel clicks leave the flag true.
    if (source == &m_cancel) {
        m_cancelled = true;
    }
}
