#pragma once
// Replacing a file's whole contents so that a crash at any moment leaves either the old file or the new
// one under the name, never half of either: the bytes go to a hidden temporary file beside the target,
// reach the disk, and then take the target's name in one rename. An existing file's permissions are kept.
#include <string>
#include <string_view>

namespace device {

// False when the folder cannot take the temporary file, a write or sync fails, or the rename fails;
// the old file is untouched then and the temporary file is gone. Sets the thread's last error.
bool replace_file_atomically(const std::wstring& path, std::string_view bytes);

// The same for a path in the file system's bytes; the new file is readable by its owner only.
bool replace_private_file_atomically(const std::string& path, std::string_view bytes);

// Each save first removes the temporary files that killed writers left in its folder (unfinished_saves.h).

// Puts the finished file `from` in the place of `path` in one rename (both in one folder, `from` a
// regular file): `path` names either its old file or the whole new one at every moment. `from`
// reaches the disk first. False when `from` cannot be synced or the rename fails; then both files are
// as they were. Sets the thread's last error.
bool replace_file_with(const std::wstring& path, const std::wstring& from);

// Test hook: when set, replace_file_atomically writes and syncs the temporary file and then stops
// short of the rename, as a crash there would (the temporary file is removed). Not thread-safe.
void set_replace_stops_before_rename(bool stop);

}  // namespace device
