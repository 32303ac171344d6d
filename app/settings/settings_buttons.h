#pragma once
// The buttons page of the settings dialog: a command for each hardware key of the device and for the
// joystick's left and right, chosen from a fixed table of commands, and whether captured keys are given
// back while the program is inactive. The key list shows icon, name and command; the chooser below it
// sets the command of the current row. Stored commands that are not in the table show, and are written
// back as, no command. UI thread only.
#include <memory>
#include <string>
#include <vector>

#include "app/settings/settings_row_list.h"
#include "document/settings/user_settings.h"
#include "skinner/controls/control_check_box.h"
#include "skinner/controls/control_combo_box_generic.h"
#include "skinner/controls/control_tab.h"
#include "skinner/forms/hardware_keys.h"

class SettingsButtons : public skinner::ControlTabElement, private SettingsRowList::Painter {
  public:
    struct Button {
        std::wstring name;
        int action = 0;  // index into the command table
        void* icon = nullptr;
        const skinner::Picture* picture = nullptr;
        int kind = 0;  // 0 hardware key; skinner::KEY_LEFT or KEY_RIGHT for the joystick rows
    };
    // The command names the settings store, index 0 the empty text (no command).
    static const std::vector<std::wstring>& command_names();

    SettingsButtons(skinner::ControlTabBase* tab, const std::wstring& id, int kind,
                    const UserSettings* settings);
    ~SettingsButtons() override;

    void on_selection_changed(skinner::Control* source) override;
    void refresh_properties() override;
    void apply(UserSettings& settings);

    skinner::ControlCheckBox& unmap() { return m_unmap; }
    skinner::ControlComboBoxStringReadonly& chooser() { return m_assign; }
    SettingsRowList& list() { return m_list; }
    const std::vector<Button>& rows() const { return m_rows; }

  private:
    int get_row_count() const override { return static_cast<int>(m_rows.size()); }
    void paint_row(int row, skinner::Canvas& canvas, skinner::Point origin, skinner::Point size,
                   const skinner::Style& style) override;
    static int command_index(const std::wstring& command);
    void fill_captions();
    void load_pictures();

    skinner::ControlCheckBox m_unmap;
    skinner::ControlComboBoxStringReadonly m_assign;
    SettingsRowList m_list;
    std::unique_ptr<skinner::HardwareKeys> m_keys;
    skinner::Picture m_joy_left;
    skinner::Picture m_joy_right;
    std::vector<Button> m_rows;
    int m_icon_width = 0;
    int m_icon_resolution = 0;
    int m_name_width = 0;
};
