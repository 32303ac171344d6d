#pragma once
// Whether a skin can serve the program's main window: every form, control, template and kind the
// program looks up in the main skin, as listed in the names file the build checks each skin against
// (tests/skins/Default/Default.names, built into the program), for the screen the skin was loaded for.
// A skin that lacks one would end the program with a fatal report the moment a form asks for it, so a
// skin chosen at run time is checked first and refused. UI thread only.
#include <string>

namespace skinner {
class PropertiesImpl;
}

// The first thing the skin lacks ("form {Main}", "control {btnPlay} of form {Main}", ...), or empty
// when it has everything. An invalid skin lacks its forms.
std::wstring missing_main_skin_part(skinner::PropertiesImpl& skin);

// The names file's text (generated from the list at build time).
extern const char* const kMainSkinNames;
