/*
 * Replaces a macro at the start of a path by the folder or file name it stands for. The three
 * program-file macros are tried first and ask the device layer each time; the other six take their
 * values from a table that is filled once and shared by `expand_path_macros` and `special_folder`.
 * `reload_special_folders` overwrites that table in place.
 */
#include "foundation/path_macros.h"

#include <array>

#include "device/system/special_folders.h"

namespace {

using device::SpecialFolder;

struct FolderMacro {
    int csidl;
    SpecialFolder folder;
    const wchar_t* macro;
};

// In the order the macros are tested (after the three of the program file).
constexpr std::array<FolderMacro, 6> kFolders = {{
    {5, SpecialFolder::Documents, L"%my_documents%"},
    {36, SpecialFolder::System, L"%windows%"},
    {7, SpecialFolder::Startup, L"%startup%"},
    {2, SpecialFolder::Programs, L"%programs%"},
    {11, SpecialFolder::StartMenu, L"%start_menu%"},
    {38, SpecialFolder::ProgramFiles, L"%program_files%"},
}};

// The result runs parallel to `kFolders`: entry i is the path for row i, and the lookups below
// rely on that.
std::array<std::wstring, kFolders.size()> look_up_folders() {
    std::array<std::wstring, kFolders.size()> values;
    for (std::size_t i = 0; i < kFolders.size(); ++i) {
        values[i] = device::special_folder_path(kFolders[i].folder);
    }
    return values;
}

// Filled during static initialisation, before main, as the program expects.
std::array<std::wstring, kFolders.size()>& folder_values() {
    // Being local to the function, the table is filled on first use, so a static initialiser in
    // another source file that expands a path earlier still finds it ready.
    static std::array<std::wstring, kFolders.size()> values = look_up_folders();
    return values;
}
// The comma expression calls `folder_values` for its effect and then yields true; this is what
// forces the lookup before main.
[[maybe_unused]] const bool g_folders_ready = (folder_values(), true);

bool starts_with(const std::wstring& path, std::wstring_view macro) {
    return path.size() >= macro.size() && path.compare(0, macro.size(), macro) == 0;
}

std::wstring name_of(const std::wstring& path) {
    const auto slash = path.rfind(L'/');
    return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

}  // namespace

std::wstring expand_path_macros(const std::wstring& path) {
    if (path.empty() || path[0] != L'%') {
        return path;
    }
    struct Candidate {
        std::wstring_view macro;
        std::wstring (*value)();
    };
    // Functions rather than ready texts, so that a value is fetched only for the macro that
    // matched.
    static const Candidate program_macros[] = {
        {L"%app_full_name%", [] { return device::program_file_path(); }},
        {L"%app_path%", [] { return device::application_folder(); }},
        {L"%app_name%", [] { return name_of(device::program_file_path()); }},
    };
    for (const auto& c : program_macros) {
        if (starts_with(path, c.macro)) {
            // The rest is appended as it stands, with no separator added: for a program file
            // "/opt/demo/player", "%app_name%.txt" becomes "player.txt".
            return c.value() + path.substr(c.macro.size());
        }
    }
    for (std::size_t i = 0; i < kFolders.size(); ++i) {
        const std::wstring_view macro = kFolders[i].macro;
        if (starts_with(path, macro)) {
            return folder_values()[i] + path.substr(macro.size());
        }
    }
    // An unknown or differently spelled macro, such as "%App_Path%", stays in the path as plain
    // text.
    return path;
}

std::wstring expanded_path(const std::wstring& path) {
    return expand_path_macros(path);
}

namespace os {

std::wstring special_folder(int csidl) {
    for (std::size_t i = 0; i < kFolders.size(); ++i) {
        if (kFolders[i].csidl == csidl) {
            return folder_values()[i];
        }
    }
    return {};
}

void reload_special_folders() {
    folder_values() = look_up_folders();
}

std::wstring module_file_name() {
    return device::program_file_path();
}

}  // namespace os
