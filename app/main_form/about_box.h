#pragma once
// The File menu's About box: the about skin ("dialogs.skin" beside the settings skin) is loaded anew
// with the language of the settings at the screen's size each time, and the About form runs modally on
// it. A skin that does not load, or lacks the form, is reported in a message box instead. UI thread only.
#include <string>

#include "document/settings/user_settings.h"

namespace skinner {
class Form;
class Properties;
}  // namespace skinner

// Shows the About box over `parent` with `version_text`; `messages` translates the failure message.
void show_about_box(skinner::Form* parent, const skinner::Properties& messages, const UserSettings& settings,
                    const std::wstring& version_text);
