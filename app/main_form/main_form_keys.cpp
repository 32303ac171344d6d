// Hardware buttons and the joystick: the same command names as the form's buttons.
#include "app/main_form/main_form.h"

void MainForm::apply_button_map(const UserSettings& settings) {
    const size_t count = m_hardware_keys.get_keys().size();
    for (size_t i = 0; i < count; ++i) {
        m_hardware_keys.set_command(static_cast<int>(i),
                                    i < settings.buttons.size() ? settings.buttons[i] : std::wstring());
    }
}

bool MainForm::on_keydown(skinner::Key key) {
    // The actions are read at each press, so a change of the settings applies at once.
    const UserSettings& settings = Document::instance()->settings();
    switch (key) {
        case skinner::KEY_UP:
        case skinner::KEY_DOWN:
        case skinner::KEY_ENTER:
            if (m_explorer.is_visible()) {
                return m_explorer.on_navigation_key(key);
            }
            break;
        case skinner::KEY_LEFT:
            if (m_explorer.is_renaming()) {
                break;  // the caret of the name being typed moves; seeking waits until the edit ends
            }
            if (!settings.joy_left_action.empty()) {
                on_command(settings.joy_left_action);
                return true;
            }
            break;
        case skinner::KEY_RIGHT:
            if (m_explorer.is_renaming()) {
                break;
            }
            if (!settings.joy_right_action.empty()) {
                on_command(settings.joy_right_action);
                return true;
            }
            break;
        default:
            break;
    }
    return skinner::Form::on_keydown(key);
}
