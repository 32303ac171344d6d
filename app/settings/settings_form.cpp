/*
 * Shows the settings dialog over a copy of the document's settings. The pages are handed that copy
 * while the form is constructed, the OK button merely closes the form, and the pages' values go
 * back into the copy in can_close. The form keeps a bare pointer to the copy, so the copy has to
 * outlive it.
 */
#include "app/settings/settings_form.h"

#include "document/document.h"
#include "document/settings/dialog_properties.h"

SettingsForm::SettingsForm(skinner::Form* parent, skinner::Properties* properties, UserSettings* settings)
    : skinner::Form(parent, properties, L"Settings"),
      m_settings(settings),
      m_tab(this, L"tabSettings"),
      m_recording(&m_tab, L"tabRecording", 0, settings),
      m_playback(&m_tab, L"tabPlayback", 0, settings),
      m_buttons(&m_tab, L"tabButtons", 0, settings),
      m_schedule(&m_tab, L"tabSchedule", 0, settings),
      m_associate(&m_tab, L"tabAssociate", 0, settings),
      m_language(&m_tab, L"tabLanguage", 0, settings),
      m_skin(&m_tab, L"tabSkin", 0, settings),
      m_menu(this, L"menuMain") {}

SettingsForm::~SettingsForm() = default;

void SettingsForm::on_click(skinner::Control* source, const skinner::ButtonEvent& event) {
    if (source != nullptr && source->get_id() == L"btnOk") {
        close();
        return;
    }
    skinner::Form::on_click(source, event);
}

void SettingsForm::on_command(const std::wstring&) {}  // the dialog has no menu commands

bool SettingsForm::can_close() {
    UserSettings& settings = *m_settings;
    m_recording.apply(settings);
    m_playback.apply(settings);
    m_language.apply(settings);
    m_skin.apply(settings);
    m_buttons.apply(settings);
    m_schedule.apply(settings);
    m_associate.apply(settings);
    return true;
}

UserSettings run_settings_dialog(Document& document, skinner::Form* parent) {
    UserSettings copy = document.settings();
    {
        // The copy is declared outside this block because can_close writes through the form's
        // pointer; the block ends the form before the result is stored.
        SettingsForm form(parent, &dialog_properties(), &copy);
        form.do_modal();
    }
    document.set_settings(copy);
    return copy;
}
