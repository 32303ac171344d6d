#include "skinner/controls/control_button_impl.h"

#include "skinner/controls/control_button_base.h"
#include "skinner/controls/control_button_impl_pocket.h"
#include "skinner/controls/control_check_box.h"
#include "skinner/forms/platform.h"

namespace skinner {

int action_from_name(const std::wstring& name) {
    static const wchar_t* const names[] = {
        L"NOTHING",         L"CAPTION",          L"BORDER_LEFT",        L"BORDER_RIGHT",
        L"BORDER_BOTTOM",   L"BORDER_TOP",       L"CORNER_BOTTOM_LEFT", L"CORNER_BOTTOM_RIGHT",
        L"CORNER_TOP_LEFT", L"CORNER_TOP_RIGHT", L"BUTTON_CLOSE",       L"BUTTON_MINIMIZE",
        L"BUTTON_MAXIMIZE", L"BUTTON_SYSMENU",   L"BUTTON_OK",          L"BUTTON_CANCEL",
        L"BUTTON_YES",      L"BUTTON_NO_MENU",
    };
    for (int i = 0; i < static_cast<int>(std::size(names)); ++i) {
        if (name == names[i]) {
            return i;
        }
    }
    return -1;
}

namespace {

std::unique_ptr<ControlButtonImpl> plain(ControlButtonBase& button, bool shown, bool focusable) {
    return std::make_unique<ControlButtonImpl>(button, shown, focusable);
}

bool is_border_or_corner(int action) {
    return action >= ACTION_BORDER_LEFT && action <= ACTION_CORNER_TOP_RIGHT;
}

// The soft-key menu entries of the Smartphone and the soft-key Pocket PC are not built: this system
// runs the Pocket PC path without soft keys. Those buttons get the look the entry would have had
// (not drawn where the entry replaces the button), and keep their click through the id command.
std::unique_ptr<ControlButtonImpl> smartphone_button_impl(ControlButtonBase& button) {
    const int action = button.get_action();
    switch (action) {
        case ACTION_CAPTION:
            return std::make_unique<ControlButtonImplCaptionPocket>(button);
        case ACTION_BUTTON_CLOSE:
            return std::make_unique<ControlButtonImplClosePocket>(button, false, false);
        case ACTION_BUTTON_OK:
        case ACTION_BUTTON_YES:
        case ACTION_BUTTON_CANCEL:
            return plain(button, false, false);
        case ACTION_BUTTON_NO_MENU:
            return plain(button, true, true);
        case ACTION_BUTTON_SYSMENU:
            return plain(button, false, false);
        default:
            if (is_border_or_corner(action) || action == ACTION_BUTTON_MINIMIZE ||
                action == ACTION_BUTTON_MAXIMIZE) {
                return plain(button, false, false);
            }
            return plain(button, true, false);
    }
}

}  // namespace

std::unique_ptr<ControlButtonImpl> create_button_impl(ControlButtonBase& button) {
    if (is_smartphone()) {
        return smartphone_button_impl(button);
    }
    const int action = button.get_action();
    if (is_border_or_corner(action)) {
        return plain(button, false, false);
    }
    switch (action) {
        case ACTION_CAPTION:
            return std::make_unique<ControlButtonImplCaptionPocket>(button);
        case ACTION_BUTTON_CLOSE:
            return std::make_unique<ControlButtonImplClosePocket>(button);
        case ACTION_BUTTON_OK:
            return std::make_unique<ControlButtonImplOKPocket>(button);
        case ACTION_BUTTON_SYSMENU:
            // No system menu on this platform: the button is neither drawn nor focused.
            return plain(button, false, false);
        default:
            return plain(button, true, true);
    }
}

std::unique_ptr<ControlButtonImpl> create_check_box_impl(ControlCheckBox& check_box) {
    if (is_smartphone() && check_box.get_action() != ACTION_BUTTON_NO_MENU) {
        return plain(check_box, true, false);
    }
    return plain(check_box, true, true);
}

}  // namespace skinner
