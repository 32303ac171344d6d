/*
 * Fills a combo box with the base names of the language files and, on apply, loads the chosen one
 * into the live skins before recording it in the settings. The finder writes straight into the
 * combo's item list, so the search has to end before an entry is selected. The settings receive
 * the name last, so an early return leaves the stored language alone.
 */
#include "app/settings/settings_language.h"

#include "foundation/path_text.h"
#include "skinner/forms/form.h"
#include "skinner/skin/properties.h"

bool LangFinder::on_file(const std::wstring& path) {
    m_names->push_back(base_name_of(path));
    return true;
}

SettingsLanguage::SettingsLanguage(skinner::ControlTabBase* tab, const std::wstring& id, int kind,
                                   const UserSettings* settings)
    : skinner::ControlTabElement(tab, id, kind), m_languages(&inner(), L"cbLanguage") {
    {
        LangFinder finder(&m_languages.items());
        finder.find(L"%app_path%", L"*.lng", L"*", false);
    }
    if (m_languages.items().empty()) {
        return;  // nothing to choose: the language stays
    }
    // With no match the first entry is shown, and apply then takes it for a new choice because its
    // text differs from the stored language.
    int selected = 0;
    for (size_t i = 0; i < m_languages.items().size(); ++i) {
        if (same_path(base_name_of(m_languages.items()[i]), settings->language)) {
            selected = static_cast<int>(i);
            break;
        }
    }
    m_languages.set_selected_index(selected);
}

SettingsLanguage::~SettingsLanguage() = default;

void SettingsLanguage::apply(UserSettings& settings) {
    const int selected = m_languages.get_selected_index();
    if (selected < 0 || selected >= m_languages.get_item_count()) {
        return;
    }
    const std::wstring name = m_languages.get_frame().get_text();
    if (name.empty() || name == settings.language) {
        return;
    }
    // The scratch copy gives the path for the new name while the caller's settings still hold the
    // old one.
    UserSettings chosen = settings;
    chosen.language = name;
    const std::wstring path = language_file_path(chosen);
    skinner::Form* dialog = get_form();
    skinner::Form* parent = dialog != nullptr ? dialog->get_parent_form() : nullptr;
    // The main window's texts first; a file that does not load leaves everything as it was.
    if (parent != nullptr && parent->get_properties() != dialog->get_properties()) {
        if (!parent->get_properties()->set_language(path)) {
            return;
        }
    }
    if (!dialog->get_properties()->set_language(path) && parent == nullptr) {
        return;
    }
    settings.language = name;
}
