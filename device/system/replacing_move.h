#pragma once
// The two entry moves the file operations need beyond move_entry (file_system.h), for when the user has
// agreed to replace an existing target, and the copy of a symbolic link as the link it is.
#include <string>

namespace device {

// Moves a file or a symbolic link onto `to`, replacing a file or link there in one step, so that the old
// target is never gone before the new one stands in its place. Across file systems the bytes first go to
// a temporary file beside the target, which is synced and renamed over it; only then is the source
// removed (a link is made anew there). Folders are refused (their content moves entry by entry). On
// failure the source and the old target are both as they were.
bool move_entry_replacing(const std::wstring& from, const std::wstring& to);

// Makes at `to` a symbolic link with the same target text as the link `from`; with `replace` an existing
// file or link at `to` is replaced in one rename, else an existing `to` fails with already_exists.
bool copy_link(const std::wstring& from, const std::wstring& to, bool replace);

}  // namespace device
