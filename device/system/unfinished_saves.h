#pragma once
// The temporary files of atomic saves, and the clean-up of those that a killed or crashed writer left.
//
// A save writes ".<name>.saving-XXXXXX" beside its target and holds an exclusive flock on it until the
// file has taken the target's name or is gone. So a file of that name pattern that belongs to this user,
// is older than `kUnfinishedSaveAge` and whose lock can be taken belongs to a writer that ended
// without finishing: it holds no data anyone will ever read, and the next save in its folder removes it.
// The age keeps away from a writer that has made its file and not yet locked it.
#include <chrono>
#include <string>
#include <string_view>

namespace device {

constexpr std::chrono::minutes kUnfinishedSaveAge{10};

// The mkostemp template of the temporary file for a save to `target` (a path in the file system's bytes).
std::string unfinished_save_template(const std::string& target);
// True for a file name (no folder) of that pattern.
bool is_unfinished_save_name(std::string_view file_name);
// Removes the left-over temporary files in `folder` as described above. Errors are ignored: the clean-up
// never keeps a save from happening.
void remove_unfinished_saves(const std::string& folder);

}  // namespace device
