#pragma once
// The playback page of the settings dialog: the play mode (item index = mode number) and the display's
// turn-off time while playing. UI thread only.
#include "app/controls/control_combo_box_turn_off.h"
#include "document/settings/user_settings.h"
#include "skinner/controls/grid/control_combo_box_generic.h"
#include "skinner/controls/grid/control_tab.h"

class SettingsPlayback : public skinner::ControlTabElement {
  public:
    SettingsPlayback(skinner::ControlTabBase* tab, const std::wstring& id, int kind,
                     const UserSettings* settings);
    ~SettingsPlayback() override;

    void apply(UserSettings& settings);
    void refresh_properties() override;

    skinner::ControlComboBoxStringReadonly& mode() { return m_mode; }
    ControlComboBoxTurnOff& turn_off() { return m_turn_off; }

  private:
    void fill_modes();

    skinner::ControlComboBoxStringReadonly m_mode;
    ControlComboBoxTurnOff m_turn_off;
};
