#pragma once
// Path macros: a stored path may begin with one of
//   "%app_full_name%"  the program file (folder, name and all)
//   "%app_path%"       the program's folder (skins, language files, settings, the log)
//   "%app_name%"       the program file's name
//   "%my_documents%", "%windows%", "%startup%", "%programs%", "%start_menu%", "%program_files%"
// Only a macro at the very start counts, spelled exactly so; at most one is replaced. Paths are Linux
// paths: "/" stays "/" (nothing is turned into "\"). Where the folders are is decided in one place,
// device/system/special_folders.h, with its overrides for tests.
//
// The six special folders are looked up once, before main runs; the program-file values at every
// expansion. Safe from any thread (the audio threads open files too), except reload_special_folders.
#include <string>

// The path with its leading macro replaced by the macro's value.
std::wstring expand_path_macros(const std::wstring& path);
std::wstring expanded_path(const std::wstring& path);

namespace os {

// The special folder of one of the handheld's folder numbers (CSIDL 5, 36, 7, 2, 11, 38), as looked up
// before main; an empty text for other numbers or a folder that could not be found.
std::wstring special_folder(int csidl);
// Looks the six special folders up again (tests change the environment first). Not thread-safe.
void reload_special_folders();
// The program file's full path.
std::wstring module_file_name();

}  // namespace os
