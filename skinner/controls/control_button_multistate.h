#pragma once
// A button that cycles through a fixed number of looks, read as "State0Normal", "State1Pressed" and so
// on; a click moves to the next state (after the last, back to 0) before the listener hears of it. A state
// may have a caption of its own ("State0Text", through the language like "Text"); a state without one
// shows the button's "Text".
#include <string>
#include <vector>

#include "skinner/controls/control_button.h"

namespace skinner {

class ControlButtonMultistate : public ControlButton {
  public:
    ControlButtonMultistate(int state_count, Container* container, const std::wstring& name, int kind = 0);
    ~ControlButtonMultistate() override;

    int get_state() const { return m_state; }
    int get_state_count() const { return static_cast<int>(m_state_styles.size()); }
    // Ignored outside 0 .. count - 1 and for the current state; the listener is not told.
    void set_state(int state);

    bool click(const ButtonEvent& event) override;
    const ButtonStyles& get_state_styles() const override { return m_state_styles[m_state]; }
    void refresh_properties() override;

  private:
    void read_state_styles();
    void show_state_text();

    int m_state = 0;
    std::vector<ButtonStyles> m_state_styles;
    std::vector<std::wstring> m_state_texts;  // empty: the button's own text
    std::wstring m_text;                      // the button's own text
};

}  // namespace skinner
