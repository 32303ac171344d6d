/*
 * Makes the popup window of a drop-down list and hands it, already created, to the general form
 * constructor. The constructor body then sizes the form, gives the window focus and capture, and
 * shows it. The capture brings presses outside the list to this window, where FormImpl closes it.
 */
#include "skinner/forms/form_combo.h"

#include "device/window/window.h"
#include "skinner/forms/form_impl.h"
#include "skinner/skin/skin_file/skin_report.h"

namespace skinner {
namespace {

std::unique_ptr<FormImpl> make_dropdown(Form* parent, Point origin, Point size) {
    const device::WindowId owner = parent != nullptr ? parent->get_window() : device::kNoWindow;
    // The caller's origin is in the parent's client coordinates, a popup's in screen coordinates:
    // with the parent's client area at (0, 26), origin (10, 40) becomes (10, 66).
    const device::Point screen = device::client_to_screen(owner, {origin.x, origin.y});
    device::register_class({form_window_class(), device::default_window_proc,
                            device::CS_DBLCLKS | device::CS_HREDRAW | device::CS_VREDRAW});
    device::CreateParams params;
    params.class_name = form_window_class();
    params.style = device::WS_POPUP;
    params.ex_style = device::WS_EX_TOOLWINDOW;
    params.rect = device::Rect::from_origin(screen, {size.x, size.y});
    params.parent = owner;
    const device::WindowId window = device::create_window(params);
    if (!window) {
        report_fatal(L"FormCombo::FormCombo", L"the window of a drop-down list could not be created");
    }
    // Passing true marks a popup, which FormImpl closes when it loses the capture.
    return std::make_unique<FormImpl>(window, true);
}

}  // namespace

FormCombo::FormCombo(Form* parent, Properties* properties, const std::wstring& form_name, Listener* owner,
                     Point origin, Point size)
    : Form(parent, make_dropdown(parent, origin, size), properties, form_name, owner) {
    skin_log(L"FormCombo::FormCombo 1\n");
    resize({0, 0}, size);
    skin_log(L"FormCombo::FormCombo 2\n");
    const device::WindowId window = get_window();
    device::set_focus(window);
    device::set_capture(window);
    device::show_window(window, device::ShowCommand::ShowNormal);
    skin_log(L"FormCombo::FormCombo 3\n");
}

bool FormCombo::can_close() {
    skin_log(L"FormCombo::can_close 1\n");
    return true;
}

}  // namespace skinner
