#include "skinner/controls/control_button.h"

namespace skinner {

ControlButton::ControlButton(Container* container, const std::wstring& name, int kind)
    : ControlButtonBase(container, name, kind) {
    make_impl();
}

void ControlButton::make_impl() {
    reset_impl();  // the old one goes first: a Done button is hidden before it is shown again
    set_impl(create_button_impl(*this));
    // The focus rules see the implementation's focusable flag from now on.
    set_want_focus(Control::get_want_focus());
}

void ControlButton::refresh_properties() {
    ControlButtonBase::refresh_properties();
    make_impl();
}

}  // namespace skinner
