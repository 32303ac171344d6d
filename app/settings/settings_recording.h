#pragma once
// The recording page of the settings dialog: the recording format (one of the fixed rows of
// `recording_formats`), where new recordings go, the file-name prefix and date, and the display's
// turn-off time while recording. The settings keep the format as five values; a stored format that is
// no row shows, and is written back as, the fallback row 4 ("mp3 22kHz; 16bit, mono (32 kbps)").
// UI thread only.
#include <string>
#include <vector>

#include "app/controls/control_combo_box_turn_off.h"
#include "document/settings/user_settings.h"
#include "skinner/controls/control_check_box.h"
#include "skinner/controls/control_edit.h"
#include "skinner/controls/grid/control_combo_box_folder_tree.h"
#include "skinner/controls/grid/control_combo_box_generic.h"
#include "skinner/controls/grid/control_tab.h"

class SettingsRecording : public skinner::ControlTabElement {
  public:
    struct Format {
        std::wstring codec;  // the audio engine's name: "PCM", "ADPCM", "GSM" or "mp3"
        int channels = 1;
        int bits = 16;
        int sample_rate = 0;
        int bit_rate = 0;
        std::wstring caption;  // shown as it stands, never translated
    };
    static const std::vector<Format>& recording_formats();
    static constexpr int kFallbackRow = 4;

    class FormatCombo : public skinner::ControlComboBoxGenericReadonly<Format> {
      public:
        FormatCombo(skinner::Container* container, const std::wstring& id, int kind = 0);
        // Selects the first row holding exactly these values (the codec's case counts), else row 4.
        void select(const std::wstring& codec, int channels, int bits, int sample_rate, int bit_rate);
        std::wstring get_item_text(const Format& item) const override { return item.caption; }
        void on_selection_changed(skinner::Control* source) override;
        void paint_item(int column, int row, skinner::Canvas& canvas, skinner::Point origin,
                        skinner::Point size, bool selected, bool highlighted) override;
    };

    SettingsRecording(skinner::ControlTabBase* tab, const std::wstring& id, int kind,
                      const UserSettings* settings);
    ~SettingsRecording() override;

    void on_click(skinner::Control* source, const skinner::ButtonEvent& event) override;
    void apply(UserSettings& settings);

    FormatCombo& formats() { return m_formats; }
    skinner::ControlCheckBox& default_folder() { return m_default_folder; }
    skinner::ControlComboBoxFolderTree& folder() { return m_folder; }
    skinner::ControlCheckBox& date_folder() { return m_date_folder; }
    skinner::ControlEdit& prefix() { return m_prefix; }
    skinner::ControlCheckBox& include_date() { return m_include_date; }
    ControlComboBoxTurnOff& turn_off() { return m_turn_off; }

  private:
    void update_enabled();

    FormatCombo m_formats;
    skinner::ControlCheckBox m_default_folder;
    // The folder of new recordings, shown in the combo's path frame.
    skinner::ControlComboBoxFolderTree m_folder;
    skinner::ControlCheckBox m_date_folder;
    skinner::ControlEdit m_prefix;
    skinner::ControlCheckBox m_include_date;
    ControlComboBoxTurnOff m_turn_off;
};
