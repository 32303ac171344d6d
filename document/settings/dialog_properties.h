#pragma once
// The one skin-properties object that the dialogs are built with (the settings dialog and the error,
// confirm, progress and wait forms): the settings skin "%app_path%/skins/settings/settings.skin" at the
// screen's size, made on the first call. Its users set the language on it. A settings skin that is
// missing shows up as missing forms when a dialog is built, not here.
//
// UI thread only; the first call must come from the program entry. The program entry also ends it with
// `destroy_dialog_properties` before the platform goes, rather than leaving it to static clean-up after
// the window system is gone.
#include "skinner/skin/properties.h"

skinner::Properties& dialog_properties();
// Destroys the object; a later `dialog_properties` makes a new one.
void destroy_dialog_properties();
