#pragma once
// The equalizer panel: the curve with one band per active equalizer band ("Eq1" .. "Eq3") and one switch
// per band. The curve and switches come from the settings when the panel is made; afterwards every
// change (a switch, or the pen lifted after dragging a band) is written into the settings, which saves
// them, and the play path is linked again with the active bands. A band switched off keeps its last
// shape in the settings, so switching it on brings that shape back. The panel never redraws from
// document notices. UI thread only.
#include <array>

#include "app/controls/control_equalizer.h"
#include "document/document.h"
#include "skinner/controls/control_check_box.h"
#include "skinner/controls/control_panel.h"

class PanelEqualizer : public skinner::ControlPanel, public Document::View {
  public:
    static constexpr int kBands = 3;

    PanelEqualizer(skinner::Container* container, const std::wstring& name, int kind = 0);
    ~PanelEqualizer() override;

    void on_click(skinner::Control* source, const skinner::ButtonEvent& event) override;
    void notify(const ChangeNotice&) override {}
    // Writes the curve and the switches into the settings and links the play path again.
    void apply();

    ControlEqualizer& curve() { return m_curve; }
    skinner::ControlCheckBox& band_switch(int band) { return *m_switches[static_cast<size_t>(band)]; }
    static std::wstring band_name(int band) { return L"Eq" + std::to_wstring(band + 1); }

  private:
    void show_saved_band(int band);

    ControlEqualizer m_curve;
    skinner::ControlCheckBox m_switch1;
    skinner::ControlCheckBox m_switch2;
    skinner::ControlCheckBox m_switch3;
    std::array<skinner::ControlCheckBox*, kBands> m_switches;
};
