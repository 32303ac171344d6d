/*
 * Ties a skinned button to its form's window. One implementation shows the title strip's Done
 * button and turns its command into a click, one posts WM_CLOSE when clicked, and one copies the
 * button's text to the window title. Each finds the window through the button's form and does
 * nothing to it when there is no form or no window.
 */
#include "skinner/controls/control_button_impl_pocket.h"

#include "device/shell/shell.h"
#include "device/window/message_queue.h"
#include "device/window/messages.h"
#include "device/window/window.h"
#include "skinner/controls/control_button_base.h"
#include "skinner/forms/form.h"
#include "skinner/skin/skin_file/skin_report.h"

namespace skinner {

namespace {

constexpr unsigned kIdOk = 1;

device::WindowId form_window_of(const ControlButtonBase& button) {
    const Form* form = button.get_form();
    return form != nullptr ? form->get_window() : device::kNoWindow;
}

}  // namespace

DoneButtonHook::DoneButtonHook(ControlButtonBase& button) : m_button(button) {
    const device::WindowId window = form_window_of(button);
    // Without a window the hook stays unattached, and the destructor then has nothing to undo.
    if (window) {
        device::set_done_button(window, true);
        subclass(window);
    }
}

DoneButtonHook::~DoneButtonHook() {
    if (is_attached()) {
        // Done is hidden while the hook is still attached, because get_window() is needed for it.
        device::set_done_button(get_window(), false);
        unsubclass();
    }
}

device::LResult DoneButtonHook::handle_message(uint32_t message, device::WParam wparam, device::LParam,
                                               bool*) {
    // The low word of WM_COMMAND's wparam is the command id and the high word a notification code,
    // so 0x00010001 matches as well.
    if (message == device::WM_COMMAND && device::low_word(wparam) == kIdOk) {
        m_button.perform_click();
    }
    return 0;
}

void ControlButtonImplClosePocket::on_click(const ButtonEvent&) {
    skin_log(L"ControlButtonImplClosePocket WM_CLOSE sent\n");
    const device::WindowId window = form_window_of(button());
    if (window) {
        // Posting returns at once, so the close is handled by a later turn of the message loop and
        // not inside this click.
        device::post_message(window, device::WM_CLOSE, 0, 0);
    }
}

ControlButtonImplCaptionPocket::ControlButtonImplCaptionPocket(ControlButtonBase& button)
    : ControlButtonImpl(button, false, false) {
    set_text(button.get_caption());
}

void ControlButtonImplCaptionPocket::set_text(const std::wstring& text) {
    const device::WindowId window = form_window_of(button());
    if (window) {
        device::set_window_text(window, text);
    }
}

}  // namespace skinner
