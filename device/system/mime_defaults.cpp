#include "device/system/mime_defaults.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "device/base/text_encoding.h"
#include "device/system/atomic_file.h"
#include "device/system/special_folders.h"

namespace device {
namespace {

std::string env(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? std::string(value) : std::string();
}

std::vector<std::string> split_dirs(const std::string& list, const std::string& fallback) {
    std::vector<std::string> dirs;
    std::stringstream in(list.empty() ? fallback : list);
    std::string dir;
    while (std::getline(in, dir, ':')) {
        if (!dir.empty()) {
            dirs.push_back(dir);
        }
    }
    return dirs;
}

std::string data_home() {
    const std::string value = env("XDG_DATA_HOME");
    if (!value.empty()) {
        return value;
    }
    const std::string home = env("HOME");
    return home.empty() ? std::string() : home + "/.local/share";
}

std::vector<std::string> mimeapps_chain() {
    std::vector<std::string> files;
    files.push_back(config_folder() + "/mimeapps.list");
    for (const std::string& dir : split_dirs(env("XDG_CONFIG_DIRS"), "/etc/xdg")) {
        files.push_back(dir + "/mimeapps.list");
    }
    if (!data_home().empty()) {
        files.push_back(data_home() + "/applications/mimeapps.list");
    }
    for (const std::string& dir : split_dirs(env("XDG_DATA_DIRS"), "/usr/local/share:/usr/share")) {
        files.push_back(dir + "/applications/mimeapps.list");
    }
    return files;
}

std::string trim(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos) {
        return std::string();
    }
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

// The "key=" entry of the type in the default section of one file, or nothing.
bool read_default(const std::string& file, const std::string& type, std::string& out) {
    std::ifstream in(file);
    std::string line;
    bool in_defaults = false;
    while (std::getline(in, line)) {
        const std::string text = trim(line);
        if (!text.empty() && text[0] == '[') {
            in_defaults = text == "[Default Applications]";
            continue;
        }
        const size_t eq = text.find('=');
        if (in_defaults && eq != std::string::npos && trim(text.substr(0, eq)) == type) {
            const std::string value = trim(text.substr(eq + 1));
            out = value.substr(0, value.find(';'));
            return true;
        }
    }
    return false;
}

bool make_folders(const std::string& path) {
    for (size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
        const std::string part = path.substr(0, slash);
        if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) {
            return false;
        }
        if (slash == std::string::npos) {
            return true;
        }
    }
}

}  // namespace

std::wstring mime_default_application(const std::wstring& mime_type) {
    const std::string type = encode_file_name(mime_type);
    for (const std::string& file : mimeapps_chain()) {
        std::string id;
        if (read_default(file, type, id)) {
            return decode_file_name(id);  // an empty entry hides the files after it
        }
    }
    return std::wstring();
}

bool set_mime_default_application(const std::vector<std::wstring>& mime_types,
                                  const std::wstring& desktop_id) {
    const std::string folder = config_folder();
    if (folder.empty() || !make_folders(folder)) {
        return false;
    }
    const std::string path = folder + "/mimeapps.list";
    std::vector<std::string> types;
    for (const std::wstring& type : mime_types) {
        types.push_back(encode_file_name(type));
    }
    const std::string id = encode_file_name(desktop_id);
    std::ifstream in(path);
    std::string line;
    std::string out;
    bool in_defaults = false;
    bool had_defaults = false;
    auto our_lines = [&] {
        std::string lines;
        if (!id.empty()) {
            for (const std::string& type : types) {
                lines += type + "=" + id + ";\n";
            }
        }
        return lines;
    };
    while (std::getline(in, line)) {
        const std::string text = trim(line);
        if (!text.empty() && text[0] == '[') {
            if (in_defaults) {
                out += our_lines();
            }
            in_defaults = text == "[Default Applications]";
            had_defaults = had_defaults || in_defaults;
            out += line + "\n";
            continue;
        }
        const size_t eq = text.find('=');
        if (in_defaults && eq != std::string::npos) {
            const std::string key = trim(text.substr(0, eq));
            bool ours = false;
            for (const std::string& type : types) {
                ours = ours || key == type;
            }
            if (ours) {
                continue;  // replaced at the section's end
            }
        }
        out += line + "\n";
    }
    if (in_defaults) {
        out += our_lines();
    } else if (!had_defaults && !id.empty()) {
        out += "[Default Applications]\n" + our_lines();
    }
    return replace_file_atomically(decode_file_name(path), out);
}

std::wstring user_applications_folder() {
    const std::string home = data_home();
    return home.empty() ? std::wstring() : decode_file_name(home + "/applications");
}

bool install_desktop_entry(const std::wstring& desktop_id, const std::string& contents) {
    const std::wstring folder = user_applications_folder();
    if (folder.empty() || !make_folders(encode_file_name(folder))) {
        return false;
    }
    return replace_file_atomically(folder + L"/" + desktop_id, contents);
}

bool remove_desktop_entry(const std::wstring& desktop_id) {
    const std::wstring folder = user_applications_folder();
    if (folder.empty()) {
        return true;
    }
    const std::string path = encode_file_name(folder + L"/" + desktop_id);
    return ::unlink(path.c_str()) == 0 || errno == ENOENT;
}

}  // namespace device
