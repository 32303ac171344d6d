/*
 * Fills in the defaults that must be looked up at run time and builds the paths of the language
 * and settings files, macros left in.
 */
#include "document/settings/user_settings.h"

#include "document/app_constants.h"
#include "document/settings/hardware_keys_count.h"
#include "foundation/path_macros.h"
#include "foundation/path_text.h"

UserSettings::UserSettings()
    : record_folder(expand_path_macros(L"%my_documents%")),
      explorer_folder(expand_path_macros(L"%my_documents%")),
      skin(app_constants::default_skin_path) {
    buttons.resize(static_cast<std::size_t>(hardware_keys_count()));
}

std::wstring language_file_path(const UserSettings& settings) {
    return join_path(L"%app_path%", settings.language + L".lng");
}

// A caller has to expand the macro before opening the file, as read_settings_file does.
std::wstring settings_file_path() {
    return join_path(L"%app_path%", std::wstring(app_constants::settings_file_name));
}
