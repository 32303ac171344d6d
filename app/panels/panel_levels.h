#pragma once
// The levels panel: the input, output and voice-activation meters (each twice, left and right showing
// the same value), the sliders of the voice-activation threshold, the recording input level and the
// playback volume, and the switches of voice activation and of the recording input, with their
// indicators. It redraws from the document on every notice, visible or not, and its controls write
// straight into the document. The switches are checked while what they switch is off. UI thread only.
#include "app/controls/control_progress_2scale.h"
#include "document/document.h"
#include "skinner/controls/control_check_box.h"
#include "skinner/controls/control_panel.h"
#include "skinner/controls/control_progress.h"

class PanelLevels : public skinner::ControlPanel, public Document::View {
  public:
    PanelLevels(skinner::Container* container, const std::wstring& name, int kind = 0);
    ~PanelLevels() override;

    void on_click(skinner::Control* source, const skinner::ButtonEvent& event) override;
    void on_value_changed(skinner::Control* source, double value) override;
    void notify(const ChangeNotice& notice) override;

    // The input level the slider's value sets: the middle snaps to 0.5.
    static double snapped_input(double value);

    skinner::ControlProgress& vas_slider() { return m_vas; }
    skinner::ControlProgress& input_slider() { return m_input; }
    skinner::ControlProgress& volume_slider() { return m_output; }
    ControlProgress2Scale& vas_meter_left() { return m_vas_left; }
    ControlProgress2Scale& vas_meter_right() { return m_vas_right; }
    skinner::ControlProgress& input_meter_left() { return m_input_left; }
    skinner::ControlProgress& input_meter_right() { return m_input_right; }
    skinner::ControlProgress& output_meter_left() { return m_output_left; }
    skinner::ControlProgress& output_meter_right() { return m_output_right; }
    skinner::ControlCheckBox& vas_switch() { return m_chk_vas; }
    skinner::ControlCheckBox& input_switch() { return m_chk_input; }
    skinner::ControlCheckBox& output_switch() { return m_chk_output; }
    skinner::ControlCheckBox& vas_indicator() { return m_vas_ind; }
    skinner::ControlCheckBox& input_indicator() { return m_input_ind; }
    skinner::ControlCheckBox& output_indicator() { return m_output_ind; }

  private:
    skinner::ControlProgress m_vas;
    skinner::ControlProgress m_input;
    skinner::ControlProgress m_output;
    ControlProgress2Scale m_vas_left;
    ControlProgress2Scale m_vas_right;
    skinner::ControlProgress m_input_left;
    skinner::ControlProgress m_output_left;
    skinner::ControlProgress m_input_right;
    skinner::ControlProgress m_output_right;
    skinner::ControlCheckBox m_chk_vas;
    skinner::ControlCheckBox m_chk_input;
    skinner::ControlCheckBox m_chk_output;
    skinner::ControlCheckBox m_vas_ind;
    skinner::ControlCheckBox m_input_ind;
    skinner::ControlCheckBox m_output_ind;
};
