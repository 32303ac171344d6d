/*
 * Supplies the behaviour of soft-key buttons that differs from a plain menu entry: closing the
 * form, showing a check mark, and using the caption as the window title. The first and last reach
 * the window through the button's form and skip the window call when there is none. The check box
 * entry works by notification: it reports a change, and the state is read back when the entry is
 * next asked for.
 */
#include "skinner/controls/control_button_impl_smartphone.h"

#include "device/window/message_queue.h"
#include "device/window/messages.h"
#include "device/window/window.h"
#include "skinner/controls/control_check_box.h"
#include "skinner/forms/form.h"
#include "skinner/menus/menu_item.h"
#include "skinner/skin/skin_file/skin_report.h"

namespace skinner {

namespace {

device::WindowId form_window_of(const ControlButtonBase& button) {
    const Form* form = button.get_form();
    return form != nullptr ? form->get_window() : device::kNoWindow;
}

}  // namespace

void ControlButtonCloseSmartphone::on_click(const ButtonEvent&) {
    skin_log(L"ControlButtonCloseSmartphone WM_CLOSE sent\n");
    const device::WindowId window = form_window_of(button());
    if (window) {
        device::post_message(window, device::WM_CLOSE, 0, 0);
    }
}

ControlCheckBoxImplMenuSmartphone::ControlCheckBoxImplMenuSmartphone(ControlCheckBox& check_box,
                                                                     std::wstring slot)
    : ControlButtonImplMenuSmartphone(check_box, std::move(slot)), m_check_box(check_box) {}

// The argument can be ignored because ControlCheckBox stores its new state before it calls this,
// so is_checked() already gives the right answer when the soft keys are rebuilt.
void ControlCheckBoxImplMenuSmartphone::set_checked(bool) {
    changed();
}

void ControlCheckBoxImplMenuSmartphone::get_menu_item(MenuItem& out) const {
    // The base call assigns a whole new MenuItem to out, so the checked state has to be set after
    // it or it would be lost.
    ControlButtonImplMenuSmartphone::get_menu_item(out);
    out.checked = m_check_box.is_checked();
}

ControlButtonImplCaptionSmartphone::ControlButtonImplCaptionSmartphone(ControlButtonBase& button)
    : ControlButtonImpl(button, false, false) {
    set_text(button.get_caption());
}

// The shell's title strip follows the window's title by itself: no tray window needs telling.
void ControlButtonImplCaptionSmartphone::set_text(const std::wstring& text) {
    const device::WindowId window = form_window_of(button());
    skin_log(L"Setting gext of hwnd=" + std::to_wstring(window.value) + L" to {" + text + L"\n");
    if (window) {
        device::set_window_text(window, text);
    }
}

}  // namespace skinner
