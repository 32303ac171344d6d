#pragma once
// The more-controls panel: the playback speed slider (0.5 .. 2.0, the stretch 0.95 .. 1.05 snapping to
// exactly 1.0) with its pitch-lock switch, and the levels (off, low, medium, high) of the noise gate,
// limiter and booster of the play path. Its controls write straight into the document, which keeps the
// values in the settings; it follows the document on state notices, visible or not. A skin or language
// change fills the three lists again in the new language. UI thread only.
#include <array>

#include "document/document.h"
#include "skinner/controls/control_check_box.h"
#include "skinner/controls/control_panel.h"
#include "skinner/controls/control_progress.h"
#include "skinner/controls/grid/control_combo_box_generic.h"

class PanelMoreControls : public skinner::ControlPanel, public Document::View {
  public:
    PanelMoreControls(skinner::Container* container, const std::wstring& name, int kind = 0);
    ~PanelMoreControls() override;

    void on_click(skinner::Control* source, const skinner::ButtonEvent& event) override;
    void on_value_changed(skinner::Control* source, double value) override;
    void on_dropdown_closed(skinner::Control* source) override;
    void refresh_properties() override;
    void notify(const ChangeNotice& notice) override;

    // (Re)fills the three lists with the translated level names.
    void fill_combos();

    // The speed a slider value asks for, and the slider value that shows a speed.
    static double speed_from_slider(double value);
    static double slider_from_speed(double speed);

    skinner::ControlProgress& speed_slider() { return m_speed; }
    skinner::ControlComboBoxStringReadonly& noise() { return m_noise; }
    skinner::ControlComboBoxStringReadonly& limiter() { return m_limiter; }
    skinner::ControlComboBoxStringReadonly& booster() { return m_booster; }
    skinner::ControlCheckBox& pitch_lock() { return m_tone; }

  private:
    static void select_level(skinner::ControlComboBoxStringReadonly& combo, int level);

    skinner::ControlProgress m_speed;
    skinner::ControlComboBoxStringReadonly m_noise;
    skinner::ControlComboBoxStringReadonly m_limiter;
    skinner::ControlComboBoxStringReadonly m_booster;
    skinner::ControlCheckBox m_tone;
};
