/*
 * Lets a native edit window do the typing for a ControlEdit and keeps the two in step. Calls from
 * the edit act on the window; typed text comes back as EN_CHANGE at the form window, where the
 * parent monitor catches it and on_en_change passes it to take_native_text. Keys and focus changes
 * of the native window arrive in handle_message and go on to the form and the edit. The edit must
 * outlive this object, which uses m_edit without a check.
 */
#include "skinner/controls/control_edit_native_impl.h"

#include <algorithm>

#include "device/widgets/edit_window.h"
#include "device/window/message_queue.h"
#include "device/window/window.h"
#include "foundation/log.h"
#include "skinner/controls/control_edit.h"
#include "skinner/forms/container.h"
#include "skinner/forms/form.h"

namespace skinner {
namespace {

std::wstring handle_text(device::WindowId window) {
    return std::to_wstring(window.value);
}

}  // namespace

ControlEditNativeImpl::ControlEditNativeImpl(ControlEdit* edit)
    : ControlEditImpl(false), m_edit(edit), m_parent_monitor(this) {
    Form* form = edit->get_form();
    m_form_window = form != nullptr ? form->get_window() : device::kNoWindow;
    // An edit window sends EN_CHANGE to its parent, not to itself, so the form window is hooked as
    // well as the native one.
    m_parent_monitor.subclass(m_form_window);
    device::register_edit_class();
    device::CreateParams params;
    params.class_name = device::kEditClass;
    params.style = device::WS_CHILD | device::WS_BORDER | device::WS_TABSTOP | device::ES_AUTOHSCROLL;
    // Only a starting size: ControlEdit::read_properties calls move right after construction.
    params.rect = device::Rect::from_size(0, 0, 100, 30);
    params.parent = m_form_window;
    m_native = device::create_window(params);
    subclass(m_native);
    // read_properties sends the text after the constructor has run, so the password character is
    // in place by then.
    if (edit->get_password_char() != 0) {
        device::send_message(m_native, device::EM_SETPASSWORDCHAR, edit->get_password_char(), 0);
    }
    set_enabled(edit->is_enabled());
    os::log() << L"ControlEditNativeImpl::ControlEditNativeImpl hwnd=" << handle_text(m_native)
              << L" form_hwnd=" << handle_text(m_form_window) << L"\n";
}

ControlEditNativeImpl::~ControlEditNativeImpl() {
    device::destroy_window(m_native);
    m_parent_monitor.unsubclass();
    unsubclass();
}

void ControlEditNativeImpl::set_input_mode(const std::wstring& mode) {
    // This implementation is made only on Smartphone, where the keypad has these modes.
    if (mode == L"TextDefault") {
        device::send_message(m_native, device::EM_SETINPUTMODE, 0, device::EIM_TEXT);
    } else if (mode == L"Numbers") {
        device::send_message(m_native, device::EM_SETINPUTMODE, 0, device::EIM_NUMBERS);
    }
}

void ControlEditNativeImpl::set_text(const std::wstring& text) {
    // If this raises EN_CHANGE, on_en_change finds the same text in the edit, which stores it
    // before calling here, and stops.
    device::set_window_text(m_native, text);
}

bool ControlEditNativeImpl::set_focus() {
    // A hidden window would take the keys where nobody sees them.
    if (device::is_window_visible(m_native)) {
        device::set_focus(m_native);
    }
    // True even for a hidden window, so take_native_focus gives the same answer whether or not the
    // focus moved.
    return true;
}

void ControlEditNativeImpl::set_selection(int anchor, int caret) {
    device::send_message(m_native, device::EM_SETSEL, static_cast<device::WParam>(anchor), caret);
}

void ControlEditNativeImpl::set_readonly(bool readonly) {
    device::send_message(m_native, device::EM_SETREADONLY, readonly ? 1 : 0, 0);
}

void ControlEditNativeImpl::show(bool shown) {
    device::show_window(m_native, shown ? device::ShowCommand::Show : device::ShowCommand::Hide);
}

void ControlEditNativeImpl::focus_select_all() {
    set_focus();
    // The length comes from the edit's copy of the text, which on_en_change keeps equal to the
    // window's.
    set_selection(0, static_cast<int>(m_edit->get_text().size()));
}

void ControlEditNativeImpl::focus_lost() {
    // Another control has the focus now: the keys go to the form again, not into this field. (While the
    // form is being deactivated the focus is already on its way elsewhere, and stays so.)
    if (device::get_focus() == m_native &&
        device::get_foreground_window() == device::get_top_level(m_form_window)) {
        device::set_focus(m_form_window);
    }
}

void ControlEditNativeImpl::move(Point position, Point size) {
    // A child window is placed relative to its parent's client area, so the position must be in
    // the form window's client coordinates.
    device::move_window(m_native, device::Rect::from_size(position.x, position.y, size.x, size.y));
}

void ControlEditNativeImpl::set_enabled(bool enabled) {
    device::enable_window(m_native, enabled);
}

void ControlEditNativeImpl::log_focus_change(uint32_t message, device::WindowId other) const {
    const bool gained = message == device::WM_SETFOCUS;
    const device::WindowId parent = device::get_parent(other);
    os::log() << (gained ? L"ControlEditNativeImpl::WM_SETFOCUS hwnd="
                         : L"ControlEditNativeImpl::WM_KILLFOCUS hwnd=")
              << handle_text(m_native) << (gained ? L" old_hwnd=" : L" new_hwnd=") << handle_text(other)
              << L" par=" << handle_text(parent) << L"\n";
    // Another child of the form window counts as ours through its parent. No window at all is
    // logged as another app.
    const bool ours = other && (other == m_form_window || parent == m_form_window);
    if (gained) {
        os::log() << (ours ? L"ControlEditNativeImpl::WM_SETFOCUS from us\n"
                           : L"ControlEditNativeImpl::WM_SETFOCUS from another app\n");
    } else {
        os::log() << (ours ? L"ControlEditNativeImpl::WM_KILLFOCUS to us\n"
                           : L"ControlEditNativeImpl::WM_KILLFOCUS to another app\n");
    }
}

device::LResult ControlEditNativeImpl::handle_message(uint32_t message, device::WParam wparam, device::LParam,
                                                      bool*) {
    switch (message) {
        case device::WM_KEYDOWN:
        case device::WM_KEYUP: {
            // The form may rebuild its controls (and delete this object) while it handles the key.
            Form* form = m_edit->get_form();
            const Key key = map_virtual_key(static_cast<uint32_t>(wparam));
            // After this call the case only breaks and returns 0. Code added behind it must not
            // touch a member.
            if (form != nullptr) {
                message == device::WM_KEYDOWN ? form->on_keydown(key) : form->on_keyup(key);
            }
            break;
        }
        case device::WM_SETFOCUS:
            log_focus_change(message, device::window_from_param(static_cast<intptr_t>(wparam)));
            // A tap into the field makes its control the focused one, so the form's keys act on it.
            if (!m_edit->has_focus()) {
                // Gaining the focus makes the edit call focus_select_all, which focuses this
                // window again; the has_focus test keeps that from going round in a circle.
                m_edit->set_focus();
            }
            break;
        // Only logged: nothing here takes the focus from the edit when its window loses the
        // keyboard.
        case device::WM_KILLFOCUS:
            log_focus_change(message, device::window_from_param(static_cast<intptr_t>(wparam)));
            break;
        default:
            break;
    }
    return 0;
}

device::LResult ControlEditNativeImpl::ControlEditParentMonitor::handle_message(uint32_t message,
                                                                                device::WParam wparam,
                                                                                device::LParam lparam,
                                                                                bool*) {
    // The form window hears WM_COMMAND from its other children too, other edits included, so both
    // the notification code and the sending window are checked.
    if (message == device::WM_COMMAND && device::high_word(wparam) == device::EN_CHANGE &&
        device::window_from_param(lparam) == m_owner->m_native) {
        m_owner->on_en_change();
    }
    return 0;
}

void ControlEditNativeImpl::on_en_change() {
    const std::wstring text = device::get_window_text(m_native);
    // Equal texts are the echo of set_text, whose change the edit has already reported.
    if (text == m_edit->get_text()) {
        return;
    }
    // ControlEdit::set_text would not do here: it moves the caret to the end and writes the text
    // back into the window being typed in.
    m_edit->take_native_text(text);
    // The text itself stays out of the log: it may be a secret.
    os::log() << L"ControlEditNativeImpl::on_en_change " << static_cast<int>(text.size()) << L" characters\n";
}

}  // namespace skinner
