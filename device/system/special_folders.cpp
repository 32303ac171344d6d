/*
 * Works out where the program, its data and the user's folders lie, from environment variables,
 * the home folder and the executable's own path. Overrides are looked at first, then the XDG
 * settings, then the customary defaults. Paths are handled as bytes and decoded to wide strings
 * only in the functions that return them so. Apart from the executable's path, values are read
 * anew on each call, so a changed environment shows at once.
 */
#include "device/system/special_folders.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <vector>

#include "device/base/text_encoding.h"

namespace device {
namespace {

// An unset variable and an empty one look the same to the callers, so both fall through to the
// default.
std::string env(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

std::string without_trailing_slashes(std::string path) {
    while (path.size() > 1 && path.back() == '/') {
        path.pop_back();
    }
    return path;
}

// "/usr/bin/app" gives "/usr/bin", "/app" gives "/", and a name without a slash gives an empty
// string.
std::string parent_of(const std::string& path) {
    const auto slash = path.rfind('/');
    if (slash == std::string::npos) {
        return {};
    }
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

// The executable's path as the kernel gives it, read once: the buffer doubles while the link fills it.
const std::string& executable_bytes() {
    static const std::string path = [] {
        std::vector<char> buffer(1024);
        for (;;) {
            const ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
            if (n < 0) {
                return std::string();
            }
            // A completely filled buffer may hold a cut path, so only a shorter result is
            // accepted; otherwise the next try has twice the room, 2048 after 1024.
            if (static_cast<size_t>(n) < buffer.size()) {
                return std::string(buffer.data(), static_cast<size_t>(n));
            }
            buffer.resize(buffer.size() * 2);
        }
    }();
    return path;
}

std::string home() {
    return without_trailing_slashes(env("HOME"));
}

// The documents folder named in ~/.config/user-dirs.dirs (XDG_DOCUMENTS_DIR="$HOME/Documents").
std::string xdg_documents() {
    std::string value = env("XDG_DOCUMENTS_DIR");
    if (value.empty()) {
        std::ifstream in(config_folder() + "/user-dirs.dirs");
        std::string line;
        const std::string key = "XDG_DOCUMENTS_DIR=";
        while (std::getline(in, line)) {
            // The key must begin the line, so commented or indented lines are passed over. The
            // loop runs on to the end, and the last matching line wins.
            if (line.compare(0, key.size(), key) == 0) {
                value = line.substr(key.size());
                if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
                    value = value.substr(1, value.size() - 2);
                }
            }
        }
    }
    // With a home of /home/u, "$HOME/Documents" becomes "/home/u/Documents"; no other variable is
    // expanded.
    if (value.compare(0, 5, "$HOME") == 0) {
        value = home() + value.substr(5);
    }
    return without_trailing_slashes(value);
}

bool is_folder(const std::string& path) {
    struct stat st {};
    // stat follows links, so a link to a folder counts as a folder.
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string application_bytes() {
    const std::string over = env("TAMBERLIVOXEN_HOME");
    if (!over.empty()) {
        return without_trailing_slashes(over);
    }
    return parent_of(executable_bytes());
}

std::string documents_bytes() {
    const std::string xdg = xdg_documents();
    // In user-dirs.dirs a folder set to the home folder itself means that it is disabled, so such
    // a value is passed over. "$HOME/" counts too, because its slash has been stripped by now.
    if (!xdg.empty() && xdg != home()) {
        return xdg;
    }
    const std::string h = home();
    if (h.empty()) {
        return {};
    }
    return is_folder(h + "/Documents") ? h + "/Documents" : h;
}

// The folders of a colon-separated list, or of the fallback when the list is unset or empty.
std::vector<std::string> folder_list(const char* variable, const std::string& fallback) {
    const std::string value = env(variable);
    const std::string list = value.empty() ? fallback : value;
    std::vector<std::string> folders;
    size_t begin = 0;
    // Empty parts are dropped and the order is kept: "/a::/b/" gives "/a" and "/b". After the last
    // part begin is one past the size, which ends the loop.
    while (begin <= list.size()) {
        const size_t colon = std::min(list.find(':', begin), list.size());
        const std::string folder = without_trailing_slashes(list.substr(begin, colon - begin));
        if (!folder.empty()) {
            folders.push_back(folder);
        }
        begin = colon + 1;
    }
    return folders;
}

}  // namespace

std::string data_home_folder() {
    const std::string xdg = without_trailing_slashes(env("XDG_DATA_HOME"));
    if (!xdg.empty()) {
        return xdg;
    }
    const std::string h = home();
    // Without a home the result stays empty rather than becoming a path under the root.
    return h.empty() ? std::string() : h + "/.local/share";
}

std::vector<std::string> config_folders() {
    return folder_list("XDG_CONFIG_DIRS", "/etc/xdg");
}

std::vector<std::string> data_folders() {
    return folder_list("XDG_DATA_DIRS", "/usr/local/share:/usr/share");
}

std::string config_folder() {
    const std::string xdg = without_trailing_slashes(env("XDG_CONFIG_HOME"));
    if (!xdg.empty()) {
        return xdg;
    }
    const std::string h = home();
    return h.empty() ? std::string() : h + "/.config";
}

std::wstring program_file_path() {
    const std::string& exe = executable_bytes();
    const std::string over = env("TAMBERLIVOXEN_HOME");
    // The override replaces the folder but keeps the executable's own name: with "/opt/t/" and
    // "/usr/bin/app" the result is "/opt/t/app". This agrees with application_folder, which
    // returns "/opt/t".
    if (!over.empty()) {
        const auto slash = exe.rfind('/');
        return decode_file_name(without_trailing_slashes(over) + "/" +
                                (slash == std::string::npos ? exe : exe.substr(slash + 1)));
    }
    return decode_file_name(exe);
}

std::wstring application_folder() {
    return decode_file_name(application_bytes());
}

std::wstring special_folder_path(SpecialFolder folder) {
    struct Choice {
        const char* override_name;
        std::string (*value)();
    };
    // The enum value is the index, so the rows must stay in the order of SpecialFolder, with one
    // row for each value. The rows hold functions, not paths, so a default is worked out only when
    // it is asked for.
    static const Choice choices[] = {
        {"TAMBERLIVOXEN_DOCUMENTS", documents_bytes},
        {"TAMBERLIVOXEN_SYSTEM", [] { return application_bytes() + "/system"; }},
        {"TAMBERLIVOXEN_STARTUP",
         [] {
             const std::string c = config_folder();
             // An empty base is passed on as empty; appending to it would name a folder directly
             // under the root.
             return c.empty() ? c : c + "/autostart";
         }},
        {"TAMBERLIVOXEN_PROGRAMS",
         [] {
             const std::string d = data_home_folder();
             return d.empty() ? d : d + "/applications";
         }},
        {"TAMBERLIVOXEN_START_MENU",
         [] {
             const std::string d = data_home_folder();
             return d.empty() ? d : d + "/applications";
         }},
        {"TAMBERLIVOXEN_PROGRAM_FILES", [] { return parent_of(application_bytes()); }},
    };
    const Choice& choice = choices[static_cast<int>(folder)];
    const std::string over = env(choice.override_name);
    // A set override is taken as it stands, less its trailing slashes, without a check that the
    // folder exists.
    return decode_file_name(over.empty() ? choice.value() : without_trailing_slashes(over));
}

}  // namespace device
