#include "device/system/mime_defaults.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>

#include "device/base/text_encoding.h"
#include "device/system/atomic_file.h"
#include "device/system/key_file_line.h"
#include "device/system/special_folders.h"

namespace device {
namespace {

constexpr const char* kDefaults = "Default Applications";

// The names in $XDG_CURRENT_DESKTOP ("GNOME-Classic:GNOME"), lower case, in order.
std::vector<std::string> current_desktops() {
    const char* value = std::getenv("XDG_CURRENT_DESKTOP");
    std::vector<std::string> names;
    std::string name;
    for (const char* c = value != nullptr ? value : "";; ++c) {
        if (*c == ':' || *c == '\0') {
            if (!name.empty()) {
                names.push_back(name);
            }
            name.clear();
            if (*c == '\0') {
                return names;
            }
        } else {
            name += static_cast<char>(std::tolower(static_cast<unsigned char>(*c)));
        }
    }
}

// One folder's files, in the order the desktop reads them.
void add_files_of(const std::string& folder, std::vector<std::string>& files) {
    for (const std::string& desktop : current_desktops()) {
        files.push_back(folder + "/" + desktop + "-mimeapps.list");
    }
    files.push_back(folder + "/mimeapps.list");
}

std::vector<std::string> mimeapps_chain() {
    std::vector<std::string> files;
    if (const std::string config = config_folder(); !config.empty()) {
        add_files_of(config, files);
    }
    for (const std::string& folder : config_folders()) {
        add_files_of(folder, files);
    }
    if (const std::string data = data_home_folder(); !data.empty()) {
        add_files_of(data + "/applications", files);
    }
    for (const std::string& folder : data_folders()) {
        add_files_of(folder + "/applications", files);
    }
    return files;
}

// The entry of the type in the default section of one file, or nothing.
bool read_default(const std::string& file, const std::string& type, std::string& out) {
    std::ifstream in(file);
    std::string line;
    bool in_defaults = false;
    while (std::getline(in, line)) {
        const KeyFileLine parsed = parse_key_file_line(line);
        if (parsed.kind == KeyFileLine::Kind::Group) {
            in_defaults = parsed.name == kDefaults;
        } else if (in_defaults && parsed.kind == KeyFileLine::Kind::Entry && parsed.name == type) {
            out = parsed.value.substr(0, parsed.value.find(';'));
            return true;
        }
    }
    return false;
}

// The file a write of `path` must replace: the end of its chain of symbolic links (a relative link is
// taken from the link's own folder), or `path` itself when it is no link.
std::string link_target(std::string path) {
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
            return path;
        }
        std::string target(static_cast<size_t>(st.st_size > 0 ? st.st_size : 4096) + 1, '\0');
        const ssize_t n = ::readlink(path.c_str(), target.data(), target.size());
        if (n < 0) {
            return path;
        }
        target.resize(static_cast<size_t>(n));
        if (target.empty() || target[0] != '/') {
            target = path.substr(0, path.rfind('/') + 1) + target;
        }
        path = target;
    }
    return path;  // a loop: the rename then fails as any write into it would
}

// Rewrites one file: the types' entries leave every default section, and the set ones are added at
// the end of its first (a new section at the file's end when it has none).
using TypeDefaults = std::vector<std::pair<std::string, std::string>>;  // type, desktop id; in order

bool names_type(const TypeDefaults& defaults, const std::string& type) {
    return std::any_of(defaults.begin(), defaults.end(),
                       [&](const auto& entry) { return entry.first == type; });
}

bool rewrite_defaults(const std::string& path, const TypeDefaults& defaults) {
    std::string ours;
    for (const auto& [type, id] : defaults) {
        if (!id.empty()) {
            ours += type + "=" + id + ";\n";
        }
    }
    std::ifstream in(path);
    std::string line;
    std::string out;
    bool in_defaults = false;
    bool added = false;
    while (std::getline(in, line)) {
        const KeyFileLine parsed = parse_key_file_line(line);
        if (parsed.kind == KeyFileLine::Kind::Group) {
            if (in_defaults && !added) {
                out += ours;
                added = true;
            }
            in_defaults = parsed.name == kDefaults;
        } else if (in_defaults && parsed.kind == KeyFileLine::Kind::Entry &&
                   names_type(defaults, parsed.name)) {
            continue;  // replaced at the section's end, or removed
        }
        out += line + "\n";
    }
    if (in_defaults && !added) {
        out += ours;
    } else if (!added && !ours.empty()) {
        out += "[" + std::string(kDefaults) + "]\n" + ours;
    }
    return replace_file_atomically(decode_file_name(link_target(path)), out);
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

bool set_mime_default_applications(const std::vector<MimeDefault>& defaults) {
    const std::string folder = config_folder();
    if (folder.empty() || !make_private_folders(folder)) {
        return false;
    }
    std::vector<std::string> own_files;
    add_files_of(folder, own_files);
    // Each type is written where the desktop reads it first among the user's files.
    std::map<std::string, TypeDefaults> by_file;
    for (const MimeDefault& entry : defaults) {
        const std::string type = encode_file_name(entry.mime_type);
        std::string file = own_files.back();
        for (const std::string& candidate : own_files) {
            std::string ignored;
            if (read_default(candidate, type, ignored)) {
                file = candidate;
                break;
            }
        }
        by_file[file].emplace_back(type, encode_file_name(entry.desktop_id));
    }
    bool written = true;
    for (const auto& [file, file_defaults] : by_file) {
        written = rewrite_defaults(file, file_defaults) && written;
    }
    return written;
}

}  // namespace device
