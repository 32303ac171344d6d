#include "explorer/file_operations/confirm_form.h"

#include <array>
#include <utility>

#include "skinner/forms/message_loop.h"

ConfirmForm::ConfirmForm(skinner::Form* parent, skinner::Properties* properties,
                         const std::wstring& form_name)
    : skinner::Form(parent, properties, form_name),
      m_message(this, L"frmMessage"),
      m_caption(this, L"frmCaption") {
    // Where the question offers Cancel, Escape stops the whole operation rather than answering No.
    if (auto* cancel = dynamic_cast<skinner::PressableButton*>(find_control(L"btnCancel"))) {
        set_cancel_button(cancel);
    }
}

ConfirmForm::~ConfirmForm() = default;

FileOperationAnswer ConfirmForm::ask() {
    do_modal();
    // The program closing ends the question as its Cancel would: the whole operation stops.
    return skinner::is_ending_every_loop() ? Cancel : m_answer;
}

void ConfirmForm::on_click(skinner::Control* source, const skinner::ButtonEvent&) {
    static const std::array<std::pair<const wchar_t*, FileOperationAnswer>, 5> kButtons{{
        {L"btnYes", Yes},
        {L"btnNo", No},
        {L"btnYesAll", YesToAll},
        {L"btnNoAll", NoToAll},
        {L"btnCancel", Cancel},
    }};
    for (const auto& [name, answer] : kButtons) {
        if (source->get_id() == name) {
            m_answer = answer;
            close();
            return;
        }
    }
}
