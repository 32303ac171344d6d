/*
 * Steps a button through a fixed number of states, each with its own styles and optionally its own
 * caption. The skin is read into two vectors of equal length, both indexed by m_state, and every
 * change of state refreshes the caption and repaints. The number of states is set at construction,
 * so a skin refresh replaces looks and texts but keeps the current state.
 */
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
    m_text = get_string_property(L"Text", L"");
    m_state_texts.assign(m_state_styles.size(), L"");
    for (size_t i = 0; i < m_state_styles.size(); ++i) {
        m_state_styles[i] = ButtonStyles(*this, L"State" + std::to_wstring(i));
        m_state_texts[i] = get_string_property(L"State" + std::to_wstring(i) + L"Text", L"");
    }
    show_state_text();
}

// Buttons whose states have no texts of their own keep whatever caption they were given.
void ControlButtonMultistate::show_state_text() {
    if (std::all_of(m_state_texts.begin(), m_state_texts.end(), [](const auto& t) { return t.empty(); })) {
        return;
    }
    const std::wstring& own = m_state_texts[static_cast<size_t>(m_state)];
    // With "State1Text" set and "State0Text" empty, state 0 shows m_text; without this the caption
    // of state 1 would stay on after leaving it.
    set_text(own.empty() ? m_text : own);
}

void ControlButtonMultistate::set_state(int state) {
    if (state < 0 || state >= get_state_count() || state == m_state) {
        return;
    }
    m_state = state;
    show_state_text();
    invalidate();
}

bool ControlButtonMultistate::click(const ButtonEvent& event) {
    // With three states the clicks give 0, 1, 2, 0; with one state it stays 0.
    m_state = (m_state + 1) % get_state_count();
    show_state_text();
    invalidate();
    return ControlButton::click(event);
}

void ControlButtonMultistate::refresh_properties() {
    ControlButton::refresh_properties();
    read_state_styles();
}

}  // namespace skinner
