/*
 * Answers what a form or control should look like and say, from a skin and a language that this
 * object owns. A getter finds the entry for its form and control, reads one property from it and
 * falls back to the caller's default when either is missing. New skins and languages are loaded
 * aside and swapped in afterwards, and refresh_skin() then tells the registered targets that use
 * this object to read their values again. Both parts are set from construction on, so the methods
 * use them without a null check.
 */
#include "skinner/skin/properties.h"

#include "device/base/clock.h"
#include "skinner/skin/skin_file/skin_report.h"
#include "skinner/skin/skin_refresh.h"

namespace skinner {

Properties::Properties()
    : m_skin(std::make_unique<PropertiesImpl>()), m_language(std::make_unique<liba::StringTranslator>()) {}

Properties::Properties(const std::wstring& skin_path, ScreenSize screen)
    : m_skin(std::make_unique<PropertiesImpl>(skin_path, screen)),
      m_language(std::make_unique<liba::StringTranslator>()) {}

Properties::Properties(std::unique_ptr<PropertiesImpl> skin)
    : m_skin(std::move(skin)), m_language(std::make_unique<liba::StringTranslator>()) {
    // A null skin is replaced by an empty one, which keeps m_skin usable without a check
    // everywhere else.
    if (!m_skin) {
        m_skin = std::make_unique<PropertiesImpl>();
    }
}

Properties::~Properties() {
    m_language.reset();
    m_skin.reset();
}

bool Properties::reload_skin(const std::wstring& skin_path, ScreenSize screen,
                             const std::wstring& expected_name) {
    return reload_skin(std::make_unique<PropertiesImpl>(skin_path, screen), expected_name);
}

bool Properties::reload_skin(std::unique_ptr<PropertiesImpl> skin, const std::wstring& expected_name) {
    // An empty expected_name skips the version check. The null test stands first because the other
    // two use the skin.
    const bool usable = skin && skin->is_valid() &&
                        (expected_name.empty() || skin->check_version(expected_name, skin->screen_size()));
    // A new skin that is not usable is turned away only while the present one is valid. If the
    // present one is invalid too, the new one is taken over below, and the result is still false.
    if (!usable && m_skin->is_valid()) {
        skin_log(L"Properties::reload_skin() kept [" + m_skin->skin_path() + L"]: skin [" +
                 (skin ? skin->skin_path() : std::wstring()) + L"] failed to load\n");
        return false;
    }
    if (skin) {
        replace_skin(std::move(skin));
    }
    // False therefore does not prove that nothing changed: an unusable skin may have replaced an
    // invalid one, and the targets have then been refreshed.
    return usable;
}

void Properties::replace_skin(std::unique_ptr<PropertiesImpl> skin) {
    // The old skin is destroyed here, before the targets are refreshed, so nothing may keep a
    // pointer into it across a reload.
    m_skin = std::move(skin);
    refresh_skin();
}

bool Properties::reload_skin_and_language(const std::wstring& skin_path, const std::wstring& language_path,
                                          ScreenSize screen, const std::wstring& expected_name) {
    auto language = std::make_unique<liba::StringTranslator>();
    const bool language_loaded = language->load(language_path);
    if (language_loaded) {
        // The language is swapped before the skin is reloaded, so the refresh that follows a new
        // skin already reads the new texts. A language that fails to load does not stop the skin
        // from being tried.
        m_language = std::move(language);
    } else {
        skin_log(L"Properties::reload_skin_and_language() kept the language: [" + language_path +
                 L"] failed to load\n");
    }
    const bool skin_loaded = reload_skin(skin_path, screen, expected_name);
    return language_loaded && skin_loaded;
}

bool Properties::set_language(const std::wstring& language_path) {
    auto language = std::make_unique<liba::StringTranslator>();
    // On failure the old language stays and no target is refreshed.
    if (!language->load(language_path)) {
        return false;
    }
    m_language = std::move(language);
    refresh_skin();
    return true;
}

std::vector<std::wstring> Properties::missing_language_keys() const {
    return m_language->missing_keys();
}

std::wstring Properties::translate(const std::wstring& key) const {
    // A key without a translation is shown as it is.
    return translate_with_default(key, key);
}

std::wstring Properties::translate_with_default(const std::wstring& key,
                                                const std::wstring& default_text) const {
    return m_language->translate(key, default_text);
}

bool Properties::check_version(const std::wstring& expected_name, ScreenSize screen) const {
    return m_skin->check_version(expected_name, screen);
}

void Properties::refresh_skin() {
    const std::uint64_t start = device::Clock::now_ms();
    skin_log(L"Properties::refresh_skin() " + m_skin->skin_path() + L"\n");
    // The counters start again here so that the figures logged at the end belong to this refresh
    // alone.
    m_skin->reset_counters();
    auto& targets = skin_refresh_targets();
    // The index and the fresh call of size() let a target add others to the list while it
    // refreshes; growth of the list could invalidate iterators.
    for (std::size_t i = 0; i < targets.size(); ++i) {
        // The list is shared by all Properties objects, so targets that use another one are passed
        // over.
        if (targets[i]->skin_properties() == this) {
            targets[i]->refresh_skin();
        }
    }
    skin_log(L"elapsed=" + std::to_wstring(device::Clock::now_ms() - start) + L"\nCompareCounter=" +
             std::to_wstring(m_skin->compare_counter()) + L"\nPropertyCounter=" +
             std::to_wstring(m_skin->property_counter()) + L"\n");
}

SkinColor Properties::get_color(const std::wstring& form, const std::wstring& control,
                                const std::wstring& property, SkinColor default_value) {
    const auto entry = m_skin->find_entry_for(form, control);
    // The default covers both a missing entry and an entry that lacks the property or cannot give
    // it as a colour.
    return entry ? m_skin->read_color(*entry, property).value_or(default_value) : default_value;
}

std::wstring Properties::get_text(const std::wstring& form, const std::wstring& control,
                                  const std::wstring& property, const std::wstring& default_value) {
    const auto entry = m_skin->find_entry_for(form, control);
    const auto text = entry ? m_skin->read_text(*entry, property) : std::nullopt;
    // Text from the skin is treated as a language key and translated; the default is returned
    // untouched, so the caller must translate it first if that is wanted.
    return text ? translate(*text) : default_value;
}

int Properties::get_scaled_int(const std::wstring& form, const std::wstring& control,
                               const std::wstring& property, int default_value) {
    const auto entry = m_skin->find_entry_for(form, control);
    const auto value = entry ? m_skin->read_int(*entry, property) : std::nullopt;
    // Only a value from the skin is scaled. With a scale of 2, a skin value of 10 gives 20 but a
    // default of 10 stays 10, so the caller passes a default that is already scaled.
    return value ? *value * m_skin->scale() : default_value;
}

int Properties::get_int(const std::wstring& form, const std::wstring& control, const std::wstring& property,
                        int default_value) {
    const auto entry = m_skin->find_entry_for(form, control);
    // Unlike get_scaled_int(), this gives the skin's number as it was read, for values that are
    // not lengths on the screen.
    return entry ? m_skin->read_int(*entry, property).value_or(default_value) : default_value;
}

SkinPoint Properties::get_point(const std::wstring& form, const std::wstring& control,
                                const std::wstring& property, SkinPoint default_value) {
    const auto entry = m_skin->find_entry_for(form, control);
    return entry ? m_skin->read_point(*entry, property).value_or(default_value) : default_value;
}

std::wstring Properties::get_cursor(const std::wstring& form, const std::wstring& control,
                                    const std::wstring& property, const std::wstring& default_value) {
    const auto entry = m_skin->find_entry_for(form, control);
    const auto text = entry ? m_skin->read_text(*entry, property) : std::nullopt;
    // A name that is not a known cursor counts as missing, and a cursor name is never translated,
    // since it is an identifier and not a text to show.
    return text && is_skin_cursor_name(*text) ? *text : default_value;
}

SkinPicture Properties::get_picture(const std::wstring& form, const std::wstring& control,
                                    const std::wstring& property, const SkinPicture& default_value) {
    const auto entry = m_skin->find_entry_for(form, control);
    return entry ? m_skin->read_picture(*entry, property).value_or(default_value) : default_value;
}

SkinFont Properties::get_font(const std::wstring& form, const std::wstring& control,
                              const std::wstring& property, const SkinFont& default_value) {
    const auto entry = m_skin->find_entry_for(form, control);
    return entry ? m_skin->read_font(*entry, property).value_or(default_value) : default_value;
}

int Properties::get_form_int(const std::wstring& form, const std::wstring& property, int default_value) {
    // The form getters look up the entry of the form itself, so they need no control name.
    const auto entry = m_skin->find_form_entry(form);
    return entry ? m_skin->read_int(*entry, property).value_or(default_value) : default_value;
}

SkinPoint Properties::get_form_point(const std::wstring& form, const std::wstring& property,
                                     SkinPoint default_value) {
    const auto entry = m_skin->find_form_entry(form);
    return entry ? m_skin->read_point(*entry, property).value_or(default_value) : default_value;
}

SkinPicture Properties::get_form_picture(const std::wstring& form, const std::wstring& property,
                                         const SkinPicture& default_value) {
    const auto entry = m_skin->find_form_entry(form);
    return entry ? m_skin->read_picture(*entry, property).value_or(default_value) : default_value;
}

int Properties::get_template_count(const std::wstring& form) {
    const auto entry = m_skin->find_form_entry(form);
    // A form without an entry has 0 templates, so a loop over the indexes of get_template() does
    // not run.
    return entry ? static_cast<int>(m_skin->template_count(*entry)) : 0;
}

std::pair<std::wstring, std::wstring> Properties::get_template(const std::wstring& form, int index) {
    const auto entry = m_skin->find_form_entry(form);
    // A negative index must be caught before the cast, which would turn -1 into 4294967295. The
    // upper end is not checked here; callers stay below get_template_count().
    if (!entry || index < 0) {
        return {};
    }
    return m_skin->template_at(*entry, static_cast<std::uint32_t>(index));
}

bool is_skin_cursor_name(const std::wstring& name) {
    static const wchar_t* const kNames[] = {L"ARROW",   L"HAND",     L"IBEAM",  L"SIZENESW",
                                            L"SIZENS",  L"SIZENWSE", L"SIZEWE", L"WAIT",
                                            L"SIZEALL", L"NO",       L"HELP",   L"APPSTARTING"};
    for (const wchar_t* known : kNames) {
        // The comparison is exact and respects case: "HAND" is accepted, while "hand" makes
        // get_cursor() answer its default.
        if (name == known) {
            return true;
        }
    }
    return false;
}

}  // namespace skinner
