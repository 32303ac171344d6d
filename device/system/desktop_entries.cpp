/*
 * Finds, reads, installs and removes desktop entry files, and tells whether an entry starts a
 * given program. For that last question the Exec value is read from the file, its string escapes
 * are undone, its first argument is cut out and resolved through PATH, and the result is compared
 * with the program as a file. Lookups cover the user's data folder and the shared ones, but
 * installing and removing touch only the user's.
 */
#include "device/system/desktop_entries.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

#include "device/base/text_encoding.h"
#include "device/system/atomic_file.h"
#include "device/system/file_system.h"
#include "device/system/key_file_line.h"
#include "device/system/special_folders.h"

namespace device {
namespace {

bool is_regular_file(const std::string& path) {
    const auto facts = entry_facts(decode_file_name(path));
    // Whatever exists and is not a directory counts.
    return facts && (facts->attributes & file_attribute::directory) == 0;
}

// The string escapes of an entry's values: \s \n \t \r \\ (others stay as they are, for the quoting).
std::string unescape_string(const std::string& value) {
    std::string out;
    for (size_t i = 0; i < value.size(); ++i) {
        // A lone backslash at the very end has nothing to escape and is kept.
        if (value[i] != '\\' || i + 1 == value.size()) {
            out += value[i];
            continue;
        }
        const char next = value[++i];
        switch (next) {
            case 's':
                out += ' ';
                break;
            case 'n':
                out += '\n';
                break;
            case 't':
                out += '\t';
                break;
            case 'r':
                out += '\r';
                break;
            case '\\':
                out += '\\';
                break;
            default:
                // The backslash must survive for first_argument(), which undoes the quoting
                // afterwards: \\$ in the file becomes \$ here and a plain $ inside quotes there.
                out += '\\';
                out += next;
                break;
        }
    }
    return out;
}

// The first argument of an unescaped Exec value: a quoted one loses its quotes and the backslashes
// before " ` $ \; "%%" is a literal "%".
std::string first_argument(const std::string& exec) {
    std::string argument;
    size_t i = exec.find_first_not_of(' ');
    if (i == std::string::npos) {
        return argument;
    }
    if (exec[i] == '"') {
        // Spaces inside the quotes belong to the argument: "/opt/my app/run" %f gives /opt/my
        // app/run. Without a closing quote the rest of the value is taken.
        for (++i; i < exec.size() && exec[i] != '"'; ++i) {
            if (exec[i] == '\\' && i + 1 < exec.size()) {
                ++i;
            }
            argument += exec[i];
        }
    } else {
        // When no space follows, find gives npos and the length is still larger than what remains,
        // so substr takes everything to the end.
        argument = exec.substr(i, exec.find(' ', i) - i);
    }
    std::string out;
    for (size_t k = 0; k < argument.size(); ++k) {
        out += argument[k];
        // Skips the second sign of a pair, so run%%1 becomes run%1; a single % stays as it is.
        if (argument[k] == '%' && k + 1 < argument.size() && argument[k + 1] == '%') {
            ++k;
        }
    }
    return out;
}

}  // namespace

std::wstring user_applications_folder() {
    const std::string home = data_home_folder();
    return home.empty() ? std::wstring() : decode_file_name(home + "/applications");
}

std::wstring find_desktop_entry(const std::wstring& desktop_id) {
    std::vector<std::string> folders;
    // The user's folder goes first and the first match wins, so a user's own entry hides a shared
    // one with the same id.
    if (const std::string home = data_home_folder(); !home.empty()) {
        folders.push_back(home);
    }
    for (const std::string& folder : data_folders()) {
        folders.push_back(folder);
    }
    const std::string id = encode_file_name(desktop_id);
    for (const std::string& folder : folders) {
        const std::string path = folder + "/applications/" + id;
        if (is_regular_file(path)) {
            return decode_file_name(path);
        }
    }
    return std::wstring();
}

std::optional<std::string> desktop_entry_value(const std::wstring& path, const std::string& key) {
    std::ifstream in(encode_file_name(path));
    std::string line;
    bool in_entry = false;
    while (std::getline(in, line)) {
        const KeyFileLine parsed = parse_key_file_line(line);
        if (parsed.kind == KeyFileLine::Kind::Group) {
            // Every group header switches this on or off, so an Exec key in another group, such as
            // one for an extra action, is not taken for the main one.
            in_entry = parsed.name == "Desktop Entry";
        } else if (in_entry && parsed.kind == KeyFileLine::Kind::Entry && parsed.name == key) {
            return parsed.value;
        }
    }
    // A file that cannot be opened ends up here too, since the first getline fails.
    return std::nullopt;
}

std::wstring exec_program(const std::string& exec) {
    const std::string program = first_argument(unescape_string(exec));
    if (program.empty()) {
        return std::wstring();
    }
    // A name with a slash is a path already and is not searched for in PATH.
    if (program.find('/') != std::string::npos) {
        return is_executable_file(decode_file_name(program)) ? decode_file_name(program) : std::wstring();
    }
    const char* path = std::getenv("PATH");
    const std::string folders = path != nullptr ? path : "";
    size_t begin = 0;
    // Equality is allowed so that an empty last item is still visited: with "/bin:" the second
    // round begins at 5, the size, and yields an empty folder. The next begin is 6 and ends the
    // loop.
    while (begin <= folders.size()) {
        const size_t colon = std::min(folders.find(':', begin), folders.size());
        const std::string folder = folders.substr(begin, colon - begin);
        // An empty item in PATH stands for the current folder, as it does in the shell.
        const std::string candidate = (folder.empty() ? std::string(".") : folder) + "/" + program;
        if (is_executable_file(decode_file_name(candidate))) {
            return decode_file_name(candidate);
        }
        begin = colon + 1;
    }
    return std::wstring();
}

bool entry_runs_program(const std::wstring& entry_path, const std::wstring& program) {
    const std::optional<std::string> exec = desktop_entry_value(entry_path, "Exec");
    const std::wstring started = exec ? exec_program(*exec) : std::wstring();
    if (started.empty()) {
        return false;
    }
    std::error_code error;
    // Compares the files themselves, so a symbolic link to the program matches although the paths
    // differ. With the error argument, a missing file gives false instead of an exception.
    return std::filesystem::equivalent(encode_file_name(started), encode_file_name(program), error);
}

bool desktop_entry_file_exists(const std::wstring& path) {
    // Unlike the lookup above, this accepts a directory as well.
    return entry_facts(path).has_value();
}

bool install_desktop_entry(const std::wstring& desktop_id, const std::string& contents) {
    const std::wstring folder = user_applications_folder();
    // The folder has to exist before the save, which creates its temporary file there.
    if (folder.empty() || !make_private_folders(encode_file_name(folder))) {
        return false;
    }
    return replace_file_atomically(folder + L"/" + desktop_id, contents);
}

bool remove_desktop_entry(const std::wstring& desktop_id) {
    const std::wstring folder = user_applications_folder();
    if (folder.empty()) {
        // With no user folder there is no place an entry could have been installed, so nothing is
        // left to remove.
        return true;
    }
    const std::string path = encode_file_name(folder + L"/" + desktop_id);
    // An entry that is already gone counts as removed, so repeating the call succeeds.
    return ::unlink(path.c_str()) == 0 || errno == ENOENT;
}

}  // namespace device
