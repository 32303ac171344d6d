#pragma once
// One line of the desktop's key files (mimeapps.list, desktop entries): a group header "[Name]" (any
// line that starts with "["), an entry "key=value" (white space around both trimmed), or anything else
// (blank lines, comments).
#include <string>

namespace device {

struct KeyFileLine {
    enum class Kind { Group, Entry, Other };
    Kind kind = Kind::Other;
    std::string name;   // the group's name, or the entry's key
    std::string value;  // the entry's value
};

KeyFileLine parse_key_file_line(const std::string& line);

// Makes the folder and each missing folder above it, new ones for the user alone (0700), as the
// desktop's base folders ask. False when one cannot be made.
bool make_private_folders(const std::string& path);

}  // namespace device
