#pragma once
// The desktop's default applications per MIME type (the freedesktop.org mimeapps.list files) and the
// program's own desktop entry: what the handheld keeps as file classes in its registry.
//
// Reading follows the lookup chain: $XDG_CONFIG_HOME, each of $XDG_CONFIG_DIRS, $XDG_DATA_HOME/applications
// and each of $XDG_DATA_DIRS/applications (the usual defaults when a variable is unset), the first
// "[Default Applications]" entry for the type winning. Writing touches only $XDG_CONFIG_HOME/mimeapps.list:
// every other line and section stays as it was, and the file is replaced in one rename. The variables are
// read at every call, so tests point them at temporary folders. UI thread only.
#include <string>
#include <vector>

namespace device {

// The first desktop id the chain names for the type (its list's first entry), empty when none.
std::wstring mime_default_application(const std::wstring& mime_type);
// Sets "type=desktop_id;" for each type in the user's file, or removes the types' entries for an empty
// id. False when the file cannot be written (it is left as it was).
bool set_mime_default_application(const std::vector<std::wstring>& mime_types,
                                  const std::wstring& desktop_id);
// $XDG_DATA_HOME/applications (else ~/.local/share/applications), empty without HOME.
std::wstring user_applications_folder();
// Writes the desktop entry file (the id is the file name) into that folder, replacing it in one rename.
bool install_desktop_entry(const std::wstring& desktop_id, const std::string& contents);
// Removes the desktop entry file from that folder; true when it is not there afterwards.
bool remove_desktop_entry(const std::wstring& desktop_id);

}  // namespace device
