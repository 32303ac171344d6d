#include "skinner/controls/control_button_multistate.h"

#include <algorithm>
#include <string>

namespace skinner {

ControlButtonMultistate::ControlButtonMultistate(int state_count, Container* container,
                                                 const std::wstring& name, int kind)
    : ControlButton(container, name, kind), m_state_styles(static_cast<size_t>(std::max(state_count, 1))) {
    read_state_styles();
    invalidate();
}

ControlButtonMultistate::~ControlButtonMultistate() = default;

void ControlButtonMultistate::read_state_styles() {
    for (size_t i = 0; i < m_state_styles.size(); ++i) {
        m_state_styles[i] = ButtonStyles(*this, L"State" + std::to_wstring(i));
    }
}

void ControlButtonMultistate::set_state(int state) {
    if (state < 0 || state >= get_state_count() || state == m_state) {
        return;
    }
    m_state = state;
    invalidate();
}

bool ControlButtonMultistate::click(const ButtonEvent& event) {
    m_state = (m_state + 1) % get_state_count();
    invalidate();
    return ControlButton::click(event);
}

void ControlButtonMultistate::refresh_properties() {
    ControlButton::refresh_properties();
    read_state_styles();
}

}  // namespace skinner
