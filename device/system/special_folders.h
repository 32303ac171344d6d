#pragma once
// Where the handheld's well-known folders are on a Linux desktop. This is the one place that decides it.
//
//   program file          the running executable (/proc/self/exe, read once and kept, so a rebuild
//                         that replaces the file does not move the log)
//   application folder    the executable's folder: skins/, language files, settings and the log live
//                         there, so it must be writable
//   documents             the XDG documents folder, else $HOME/Documents when it exists, else $HOME
//   system folder         <application folder>/system (system sounds, the Today default skin)
//   start-up items        $XDG_CONFIG_HOME/autostart (~/.config/autostart)
//   programs, start menu  $XDG_DATA_HOME/applications (~/.local/share/applications)
//   program files         the parent of the application folder
//
// Overrides, read at every call so tests can set them: TAMBERLIVOXEN_HOME (the application folder; the
// program file is then that folder plus the executable's name) and TAMBERLIVOXEN_DOCUMENTS,
// TAMBERLIVOXEN_SYSTEM, TAMBERLIVOXEN_STARTUP, TAMBERLIVOXEN_PROGRAMS, TAMBERLIVOXEN_START_MENU,
// TAMBERLIVOXEN_PROGRAM_FILES. Paths have no trailing "/". Safe from any thread while nobody changes
// the environment.
#include <string>
#include <vector>

namespace device {

enum class SpecialFolder { Documents, System, Startup, Programs, StartMenu, ProgramFiles };

// Full path of the program file (the override's folder joined with the executable's own name).
std::wstring program_file_path();
std::wstring application_folder();
// An empty text when the folder cannot be worked out (no HOME, say).
std::wstring special_folder_path(SpecialFolder folder);

// The user's configuration folder: $XDG_CONFIG_HOME, else $HOME/.config.
std::string config_folder();
// The user's data folder: $XDG_DATA_HOME, else $HOME/.local/share; empty without HOME.
std::string data_home_folder();
// The desktop's shared folders, most important first: $XDG_CONFIG_DIRS (else /etc/xdg) and
// $XDG_DATA_DIRS (else /usr/local/share and /usr/share).
std::vector<std::string> config_folders();
std::vector<std::string> data_folders();

}  // namespace device
