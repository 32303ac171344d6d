#pragma once
// The dialogs that the explorer's commands open in the program: the bookmarks form (on the main skin,
// like the panel itself), and on the dialog skin the ID3 tag editor, the file properties, the WAV-to-MP3
// conversion with its progress, the infrared beam form, and the file and folder choosers. The questions,
// messages and progress forms of the file operations keep the panel's own defaults (the dialog skin).
//
// Every form is built on `parent` when its command runs and destroyed when it closes. UI thread only.
#include "explorer/panel_file_explorer.h"

namespace skinner {
class Form;
}

// The hooks for an explorer panel whose form is `parent`; they must not outlive it.
ExplorerHooks make_explorer_dialogs(skinner::Form* parent);
