#pragma once
// The language page of the settings dialog: the language files directly in the program's folder, by
// base name; a new choice is loaded at once into the main window's skin and into the dialog skin. With
// no language file listed, or one that does not load, the language stays as it was. UI thread only.
#include <string>

#include "document/settings/user_settings.h"
#include "foundation/finder.h"
#include "skinner/controls/grid/control_combo_box_generic.h"
#include "skinner/controls/grid/control_tab.h"

class LangFinder : public os::Finder {
  public:
    explicit LangFinder(std::vector<std::wstring>* names) : m_names(names) {}
    bool on_file(const std::wstring& path) override;

  private:
    std::vector<std::wstring>* m_names;
};

class SettingsLanguage : public skinner::ControlTabElement {
  public:
    SettingsLanguage(skinner::ControlTabBase* tab, const std::wstring& id, int kind,
                     const UserSettings* settings);
    ~SettingsLanguage() override;

    void apply(UserSettings& settings);
    skinner::ControlComboBoxStringReadonly& languages() { return m_languages; }

  private:
    skinner::ControlComboBoxStringReadonly m_languages;
};
