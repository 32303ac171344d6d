#pragma once
// The skin facade every form and control holds: one loaded skin (PropertiesImpl) and one language.
// Getters take (form, control, property, default): a non-empty form name reads the control of the
// chosen form variant, an empty one reads the kind named by `control`. A missing property returns the
// default; a missing entry or an invalid skin is reported through `report_fatal` (see PropertiesImpl).
//
// Replacing the skin builds and checks the new one first: a skin that fails to load (a missing picture,
// a damaged file) leaves the old one in place, is logged, and the call returns false, so a bad choice in
// the settings can no longer end a running recording.
// UI thread only.
#include <memory>
#include <string>
#include <utility>

#include "foundation/string_translator.h"
#include "skinner/skin/properties_impl.h"
#include "skinner/skin/skin_values.h"

namespace skinner {

class Properties {
  public:
    // No skin (invalid) and an empty language; filled later by `reload_skin_and_language`.
    Properties();
    Properties(const std::wstring& skin_path, ScreenSize screen);
    // Takes a loaded skin (tests, tools) and an empty language.
    explicit Properties(std::unique_ptr<PropertiesImpl> skin);
    ~Properties();
    Properties(const Properties&) = delete;
    Properties& operator=(const Properties&) = delete;

    // Loads the skin and, when it is valid (and passes the version test when `expected_name` is given),
    // replaces the current one and refreshes every form; otherwise keeps the current skin and returns
    // false. An invalid current skin is always replaced, so reports name the newest path.
    bool reload_skin(const std::wstring& skin_path, ScreenSize screen,
                     const std::wstring& expected_name = L"");
    bool reload_skin(std::unique_ptr<PropertiesImpl> skin, const std::wstring& expected_name = L"");
    // The language first (the old one is kept when the file cannot be read), then the skin. True when
    // both loaded.
    bool reload_skin_and_language(const std::wstring& skin_path, const std::wstring& language_path,
                                  ScreenSize screen, const std::wstring& expected_name = L"");
    // Loads a new language; on success replaces the old, refreshes the forms and returns true.
    bool set_language(const std::wstring& language_path);

    std::wstring translate(const std::wstring& key) const;
    // The keys looked up in the current language that it lacks (see StringTranslator::missing_keys).
    std::vector<std::wstring> missing_language_keys() const;
    std::wstring translate_with_default(const std::wstring& key, const std::wstring& default_text) const;

    bool check_version(const std::wstring& expected_name, ScreenSize screen) const;
    // Asks every live form that uses this object to re-read its properties; logs time and counters.
    void refresh_skin();

    SkinColor get_color(const std::wstring& form, const std::wstring& control, const std::wstring& property,
                        SkinColor default_value);
    std::wstring get_text(const std::wstring& form, const std::wstring& control, const std::wstring& property,
                          const std::wstring& default_value);
    int get_scaled_int(const std::wstring& form, const std::wstring& control, const std::wstring& property,
                       int default_value);
    int get_int(const std::wstring& form, const std::wstring& control, const std::wstring& property,
                int default_value);
    SkinPoint get_point(const std::wstring& form, const std::wstring& control, const std::wstring& property,
                        SkinPoint default_value);
    // The cursor name stored (not translated) when it is one of the known cursors, else the default.
    std::wstring get_cursor(const std::wstring& form, const std::wstring& control,
                            const std::wstring& property, const std::wstring& default_value);
    SkinPicture get_picture(const std::wstring& form, const std::wstring& control,
                            const std::wstring& property, const SkinPicture& default_value);
    SkinFont get_font(const std::wstring& form, const std::wstring& control, const std::wstring& property,
                      const SkinFont& default_value);

    int get_form_int(const std::wstring& form, const std::wstring& property, int default_value);
    SkinPoint get_form_point(const std::wstring& form, const std::wstring& property, SkinPoint default_value);
    SkinPicture get_form_picture(const std::wstring& form, const std::wstring& property,
                                 const SkinPicture& default_value);

    int get_template_count(const std::wstring& form);
    // (control id, kind name) of the index-th template of the form; two empty texts when absent.
    std::pair<std::wstring, std::wstring> get_template(const std::wstring& form, int index);

    PropertiesImpl& skin() { return *m_skin; }
    const PropertiesImpl& skin() const { return *m_skin; }

  private:
    void replace_skin(std::unique_ptr<PropertiesImpl> skin);

    std::unique_ptr<PropertiesImpl> m_skin;
    std::unique_ptr<liba::StringTranslator> m_language;
};

// The cursor names a skin may use, exact and case-sensitive.
bool is_skin_cursor_name(const std::wstring& name);

}  // namespace skinner
