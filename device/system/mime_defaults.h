#pragma once
// The desktop's default applications per MIME type (the freedesktop.org mimeapps.list files): what the
// handheld keeps as file classes in its registry.
//
// Reading follows the lookup order of the XDG MIME applications standard: in $XDG_CONFIG_HOME, each
// of $XDG_CONFIG_DIRS, $XDG_DATA_HOME/applications and each of $XDG_DATA_DIRS/applications (the usual
// defaults when a variable is unset), first "<desktop>-mimeapps.list" for each name in
// $XDG_CURRENT_DESKTOP (lower case, in order), then "mimeapps.list"; the first "[Default Applications]"
// entry for the type wins.
//
// Writing touches only the user's own files in $XDG_CONFIG_HOME: a type's entry is changed where the
// desktop reads it first (a desktop's own file that holds the type), else in mimeapps.list. Every other
// line and section stays as it was; the file is replaced in one rename, and a file that is a symbolic
// link (as dotfile managers keep them) is written through to its target, replaced in one rename there.
// The variables are read at every call, so tests point them at temporary folders. UI thread only.
#include <string>
#include <vector>

namespace device {

// The first desktop id the lookup names for the type (its list's first entry), empty when none.
std::wstring mime_default_application(const std::wstring& mime_type);

struct MimeDefault {
    std::wstring mime_type;
    std::wstring desktop_id;  // empty: the type's entry is removed
};
// Sets "type=desktop_id;" (or removes the type's entry) for each. False when a file cannot be written
// (it is left as it was).
bool set_mime_default_applications(const std::vector<MimeDefault>& defaults);

}  // namespace device
