/*
 * Splits one line of a key file into a group, an entry or other, and creates a folder path from
 * the top down with owner-only rights.
 */
#include "device/system/key_file_line.h"

#include <sys/stat.h>

#include <cerrno>

namespace device {
namespace {

std::string trim(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos) {
        return std::string();
    }
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

}  // namespace

KeyFileLine parse_key_file_line(const std::string& line) {
    KeyFileLine parsed;
    const std::string text = trim(line);
    if (text.empty() || text[0] == '#') {
        return parsed;
    }
    if (text[0] == '[') {
        parsed.kind = KeyFileLine::Kind::Group;
        // The closing bracket is dropped only if present: "[Ab]" and "[Ab" both give "Ab", and a
        // lone "[" gives an empty name.
        parsed.name = text.substr(1, text.size() - (text.back() == ']' ? 2 : 1));
        return parsed;
    }
    // Only the first "=" splits, so "a=b=c" has the value "b=c".
    const size_t eq = text.find('=');
    if (eq != std::string::npos) {
        parsed.kind = KeyFileLine::Kind::Entry;
        parsed.name = trim(text.substr(0, eq));
        parsed.value = trim(text.substr(eq + 1));
    }
    return parsed;
}

bool make_private_folders(const std::string& path) {
    // For "/a/b" this makes "/a", then "/a/b"; starting at 1 skips the root's slash.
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

}  // namespace device
