#pragma once
// The buttons page of the settings dialog: a command for each hardware key of the device and for the
// joystick's left and right, chosen from a fixed table of commands, and whether captured keys are given
// back while the program is inactive. The key list (a grid of icon, name and command) shows one row per
// key, the device's own buttons under the language's names for them; the chooser below it sets the
// command of the current row. Stored commands that are not in the table show, and are written back as,
// no command. UI thread only.
#include <memory>
#include <string>
#include <vector>

#include "document/settings/user_settings.h"
#include "skinner/controls/control_check_box.h"
#include "skinner/controls/grid/control_combo_box_generic.h"
#include "skinner/controls/grid/control_list.h"
#include "skinner/controls/grid/control_tab.h"
#include "skinner/controls/grid/grid_selection_strategies.h"
#include "skinner/forms/hardware_keys.h"

class SettingsButtons : public skinner::ControlTabElement {
  public:
    struct Button {
        std::wstring name;
        int action = 0;  // index into the command table
        void* icon = nullptr;
        const skinner::Picture* picture = nullptr;
        int kind = 0;  // 0 hardware key; skinner::KEY_LEFT or KEY_RIGHT for the joystick rows
    };

    // Icon, key name and the caption of its command. Skin: "IconWidth" and "NameWidth" (the widths of
    // the first two columns; the command takes the rest) and "IconResolution" (the icon size centred in
    // the first column).
    class ListButtons : public skinner::ControlListGeneric<Button>,
                        public skinner::GridSelectionStrategySingleRow {
      public:
        ListButtons(skinner::Container* container, const std::wstring& id,
                    const std::vector<std::wstring>* captions);
        ~ListButtons() override;

        int get_column_count() override { return 3; }
        int get_column_width(int column) override;
        void paint_cell(int column, int row, skinner::Canvas& canvas, skinner::Point origin,
                        skinner::Point size, bool selected, bool highlighted) override;
        void refresh_properties() override;

      private:
        void read_widths();

        const std::vector<std::wstring>* m_captions;
        int m_icon_width = 0;
        int m_icon_resolution = 0;  // for key icons, which the drawing layer does not have yet
        int m_name_width = 0;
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
    ListButtons& list() { return m_list; }
    const std::vector<Button>& rows() const { return m_list.items(); }

  private:
    static int command_index(const std::wstring& command);
    std::wstring key_name(const skinner::HardwareKey& key) const;
    void name_rows();
    void fill_captions();
    void load_pictures();

    skinner::ControlCheckBox m_unmap;
    skinner::ControlComboBoxStringReadonly m_assign;
    ListButtons m_list;
    std::unique_ptr<skinner::HardwareKeys> m_keys;
    skinner::Picture m_joy_left;
    skinner::Picture m_joy_right;
};
