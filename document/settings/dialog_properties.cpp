/*
 * Holds one lazily made properties object behind a function-local pointer. Creation and
 * destruction go through the same pointer, so the object can be ended at a chosen moment and made
 * anew later.
 */
#include "document/settings/dialog_properties.h"

#include <memory>
#include <string>

#include "device/window/window.h"
#include "document/app_constants.h"
#include "foundation/path_macros.h"

namespace {

std::unique_ptr<skinner::Properties>& instance() {
    static std::unique_ptr<skinner::Properties> properties;
    return properties;
}

}  // namespace

skinner::Properties& dialog_properties() {
    // Taken by reference, so the assignment below fills the shared pointer itself.
    std::unique_ptr<skinner::Properties>& properties = instance();
    if (!properties) {
        const device::Size screen = device::get_screen_size();
        // The skin reader opens the path as given: the program folder's macro is expanded here.
        properties = std::make_unique<skinner::Properties>(
            expanded_path(std::wstring(app_constants::settings_skin_path)),
            skinner::ScreenSize{screen.width, screen.height});
    }
    return *properties;
}

// References handed out earlier dangle after this call, so the dialogs using them must be gone
// first.
void destroy_dialog_properties() {
    instance().reset();
}
