#include "app/main_form/about_box.h"

#include "document/app_constants.h"
#include "document/helpers/texts.h"
#include "explorer/dialogs/form_about.h"
#include "foundation/log.h"
#include "foundation/path_macros.h"
#include "skinner/forms/platform.h"
#include "skinner/skin/properties.h"

namespace {

const wchar_t* const kAboutForm = L"About";

// Loads the about skin and the settings' language into `properties`; false when the skin is unusable.
bool load_about_skin(skinner::Properties& properties, const UserSettings& settings) {
    const skinner::Point screen = skinner::get_screen_size();
    // The skin reader opens the path as given: the program folder's macro is expanded here.
    properties.reload_skin_and_language(expanded_path(std::wstring(app_constants::dialogs_skin_path)),
                                        expanded_path(language_file_path(settings)), {screen.x, screen.y});
    // A missing form would be fatal when the box is built: look for it first.
    return properties.skin().is_valid() && properties.skin().find_form(kAboutForm).has_value();
}

}  // namespace

void show_about_box(skinner::Form* parent, const skinner::Properties& messages, const UserSettings& settings,
                    const std::wstring& version_text) {
    skinner::Properties properties;
    if (!load_about_skin(properties, settings)) {
        const std::wstring path = expanded_path(std::wstring(app_constants::dialogs_skin_path));
        os::log() << L"The about skin could not be loaded from " << path << L"\n";
        skinner::show_message_box(
            parent, messages.translate(L"on_about_skin_error_caption"),
            replace_all(messages.translate(L"on_about_skin_error"), L"%src%", path) + L"\n\n" + version_text);
        return;
    }
    dialogs::FormAbout form(parent, &properties, kAboutForm, version_text);
    form.do_modal();
}
