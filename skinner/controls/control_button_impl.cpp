/*
 * Chooses the implementation object that gives a button or check box its platform behaviour. The
 * skin's action name becomes a number through action_from_name, and create_button_impl hands the
 * button to the Smartphone or the Pocket chooser, which switches on that number. The result is a
 * plain implementation with fixed shown and focusable flags, or a special one for captions,
 * closing and soft keys. Nothing is remembered here, so a changed action takes effect only when
 * the implementation is made again.
 */
#include "skinner/controls/control_button_impl.h"

#include "skinner/controls/control_button_base.h"
#include "skinner/controls/control_button_impl_pocket.h"
#include "skinner/controls/control_button_impl_smartphone.h"
#include "skinner/controls/control_check_box.h"
#include "skinner/forms/platform.h"

namespace skinner {

// The index found is used directly as an ACTION_ value, so the table must keep the order of those
// constants: BORDER_LEFT gives 2 and CORNER_TOP_RIGHT gives 9. Names match exactly, case included;
// an empty or unknown one gives -1.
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
    // A range test: it holds only while the border and corner constants stay next to each other,
    // with these two at the ends.
    return action >= ACTION_BORDER_LEFT && action <= ACTION_CORNER_TOP_RIGHT;
}

// A control the form names (kind 0, not a template) that asks for the focus.
bool focusable_by_id(const Control& control) {
    // The qualified call skips the button's own get_want_focus, which answers false while there is
    // no implementation. That is the case here, as ControlButton drops the old one before asking
    // for a new one.
    return control.get_kind() == 0 && control.Control::get_want_focus();
}

// A Smartphone has no pen for drawn buttons: OK, Yes and Cancel stand on the soft keys, and so does
// every other button the user could focus; only BUTTON_NO_MENU keeps a drawn, focusable button.
std::unique_ptr<ControlButtonImpl> smartphone_button_impl(ControlButtonBase& button) {
    const int action = button.get_action();
    switch (action) {
        case ACTION_CAPTION:
            return std::make_unique<ControlButtonImplCaptionSmartphone>(button);
        case ACTION_BUTTON_CLOSE:
            return std::make_unique<ControlButtonCloseSmartphone>(button);
        case ACTION_BUTTON_OK:
        case ACTION_BUTTON_YES:
            return std::make_unique<ControlButtonImplMenuSmartphone>(button, L"#smartphone_ok#");
        case ACTION_BUTTON_CANCEL:
            return std::make_unique<ControlButtonImplMenuSmartphone>(button, L"#smartphone_menu#");
        case ACTION_BUTTON_NO_MENU:
            return plain(button, true, true);
        case ACTION_BUTTON_SYSMENU:
            // No system menu on either platform: the button is neither drawn nor focused.
            return plain(button, false, false);
        default:
            if (is_border_or_corner(action) || action == ACTION_BUTTON_MINIMIZE ||
                action == ACTION_BUTTON_MAXIMIZE) {
                return plain(button, false, false);
            }
            // A named button that wants the focus becomes a menu entry; a template or a button
            // without focus is only drawn. For instance, kind 1 fails the test whatever its focus
            // setting.
            if (focusable_by_id(button)) {
                return std::make_unique<ControlButtonImplMenuSmartphone>(button, L"");
            }
            return plain(button, true, false);
    }
}

std::unique_ptr<ControlButtonImpl> pocket_button_impl(ControlButtonBase& button) {
    const int action = button.get_action();
    // Tested ahead of the switch because it covers a range of actions; these buttons are neither
    // drawn nor focused.
    if (is_border_or_corner(action)) {
        return plain(button, false, false);
    }
    const bool soft_keys = has_soft_keys();
    switch (action) {
        case ACTION_CAPTION:
            return std::make_unique<ControlButtonImplCaptionPocket>(button);
        case ACTION_BUTTON_CLOSE:
            return std::make_unique<ControlButtonImplClosePocket>(button);
        case ACTION_BUTTON_OK:
            // OK has a special implementation either way, whereas Cancel and Yes fall back to a
            // plain drawn button when there are no soft keys.
            if (soft_keys) {
                return std::make_unique<ControlButtonImplMenu5PocketOK>(button);
            }
            return std::make_unique<ControlButtonImplOKPocket>(button);
        case ACTION_BUTTON_CANCEL:
            if (soft_keys) {
                return std::make_unique<ControlButtonImplMenu5Pocket>(button, L"#smartphone_menu#", true,
                                                                      true);
            }
            return plain(button, true, true);
        case ACTION_BUTTON_YES:
            if (soft_keys) {
                return std::make_unique<ControlButtonImplMenu5Pocket>(button, L"#smartphone_ok#", true, true);
            }
            return plain(button, true, true);
        case ACTION_BUTTON_SYSMENU:
            return plain(button, false, false);
        default:
            // Minimize, maximize and BUTTON_NO_MENU also end here, drawn and focusable; on a
            // Smartphone the first two are hidden.
            return plain(button, true, true);
    }
}

}  // namespace

std::unique_ptr<ControlButtonImpl> create_button_impl(ControlButtonBase& button) {
    return is_smartphone() ? smartphone_button_impl(button) : pocket_button_impl(button);
}

std::unique_ptr<ControlButtonImpl> create_check_box_impl(ControlCheckBox& check_box) {
    // Only a Smartphone moves a check box into the menu, and only one named by the form that wants
    // the focus. BUTTON_NO_MENU opts out and gives the same drawn, focusable box as the other
    // platform.
    if (is_smartphone() && check_box.get_action() != ACTION_BUTTON_NO_MENU) {
        if (focusable_by_id(check_box)) {
            return std::make_unique<ControlCheckBoxImplMenuSmartphone>(check_box, L"");
        }
        return plain(check_box, true, false);
    }
    return plain(check_box, true, true);
}

}  // namespace skinner
