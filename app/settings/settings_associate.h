#pragma once
// The associations page of the settings dialog: one check box per file type the program can open as the
// desktop's default, checked while the settings hold a saved previous handler for it. Closing the dialog
// takes or gives back each type at once (document/associations/file_associations.h). UI thread only.
#include "document/settings/user_settings.h"
#include "skinner/controls/control_check_box.h"
#include "skinner/controls/grid/control_tab.h"

class SettingsAssociate : public skinner::ControlTabElement {
  public:
    SettingsAssociate(skinner::ControlTabBase* tab, const std::wstring& id, int kind,
                      const UserSettings* settings);
    ~SettingsAssociate() override;

    void apply(UserSettings& settings);

    skinner::ControlCheckBox& wav() { return m_wav; }
    skinner::ControlCheckBox& mp3() { return m_mp3; }
    skinner::ControlCheckBox& m3u() { return m_m3u; }
    skinner::ControlCheckBox& ogg() { return m_ogg; }
    skinner::ControlCheckBox& wma() { return m_wma; }

  private:
    skinner::ControlCheckBox m_wav;
    skinner::ControlCheckBox m_mp3;
    skinner::ControlCheckBox m_m3u;
    skinner::ControlCheckBox m_ogg;
    skinner::ControlCheckBox m_wma;
};
