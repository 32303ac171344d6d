#pragma once
// Desktop entries (the freedesktop.org ".desktop" files through which the desktop lists and starts a
// program): finding one by its id where the desktop looks, reading its keys, telling which program its
// Exec line runs, and writing or removing one of the user's own. The variables are read at every call,
// so tests point them at temporary folders.
#include <optional>
#include <string>

namespace device {

// $XDG_DATA_HOME/applications (else ~/.local/share/applications), empty without HOME.
std::wstring user_applications_folder();

// The file the desktop takes for a desktop id: the first of $XDG_DATA_HOME/applications and each of
// $XDG_DATA_DIRS/applications that holds it; empty when none does.
std::wstring find_desktop_entry(const std::wstring& desktop_id);

// The value of a key of the entry's "[Desktop Entry]" group as it stands in the file (the
// untranslated key only); nothing when the file or the key is missing.
std::optional<std::string> desktop_entry_value(const std::wstring& path, const std::string& key);

// The program an Exec value starts: its first argument with the entry's escapes and quoting undone,
// looked up on $PATH when it holds no "/". Empty when there is no such program.
std::wstring exec_program(const std::string& exec);

// Whether the entry's Exec line starts that program file (links followed on both sides: a launcher on
// the PATH that links to the program counts).
bool entry_runs_program(const std::wstring& entry_path, const std::wstring& program);
// Whether anything (a file, a link, a folder) stands at the path.
bool desktop_entry_file_exists(const std::wstring& path);

// Writes the entry file (the id is the file name) into the user's applications folder, replacing it in
// one rename.
bool install_desktop_entry(const std::wstring& desktop_id, const std::string& contents);
// Removes that file; true when it is not there afterwards.
bool remove_desktop_entry(const std::wstring& desktop_id);

}  // namespace device
