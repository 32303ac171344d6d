#pragma once
// The settings dialog: a modal form of the dialog skin with seven pages (recording, playback, buttons,
// schedule, associations, language, skin) that edits a copy of the user settings. There is no cancel:
// however the dialog closes, every page writes back into the copy, in the order recording, playback,
// language, skin, buttons, schedule, associations (the language before the skin, so a reloaded main
// skin comes up in the new language). `run_settings_dialog` is the main form's "Settings" command: it
// hands the copy to the document, which stores and saves it. UI thread only.
#include "app/settings/settings_associate.h"
#include "app/settings/settings_buttons.h"
#include "app/settings/settings_language.h"
#include "app/settings/settings_playback.h"
#include "app/settings/settings_recording.h"
#include "app/settings/settings_schedule.h"
#include "app/settings/settings_skin.h"
#include "skinner/controls/grid/control_tab.h"
#include "skinner/forms/form.h"
#include "skinner/menus/control_menu_main.h"

class Document;

class SettingsForm : public skinner::Form {
  public:
    SettingsForm(skinner::Form* parent, skinner::Properties* properties, UserSettings* settings);
    ~SettingsForm() override;

    void on_click(skinner::Control* source, const skinner::ButtonEvent& event) override;
    void on_command(const std::wstring& command) override;
    bool can_close() override;

    skinner::ControlTab& tab() { return m_tab; }
    SettingsRecording& recording() { return m_recording; }
    SettingsPlayback& playback() { return m_playback; }
    SettingsButtons& buttons() { return m_buttons; }
    SettingsSchedule& schedule() { return m_schedule; }
    SettingsAssociate& associate() { return m_associate; }
    SettingsLanguage& language() { return m_language; }
    SettingsSkin& skin() { return m_skin; }

  private:
    UserSettings* m_settings;
    skinner::ControlTab m_tab;
    SettingsRecording m_recording;
    SettingsPlayback m_playback;
    SettingsButtons m_buttons;
    SettingsSchedule m_schedule;
    SettingsAssociate m_associate;
    SettingsLanguage m_language;
    SettingsSkin m_skin;
    skinner::ControlMenuMain m_menu;
};

// Runs the dialog over a copy of the document's settings with the dialog skin, then stores the copy
// through the document (which saves it). Returns the settings as stored, for the caller to re-apply its
// key map and turn-off times from.
UserSettings run_settings_dialog(Document& document, skinner::Form* parent);
