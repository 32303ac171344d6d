#pragma once
// Whether two paths are one entry of the disk, and whether a folder holds a path, decided by the entries
// themselves (device and inode) rather than by their names: another spelling, a hard link, a symbolic
// link on the way or a bind mount cannot hide that a copy would land on its own source.
#include <string>

namespace device {

// Both paths name the same entry; the last part of each path is not followed when it is a link, so a
// link and what it points to are two entries. False when either is missing.
bool same_entry(const std::wstring& a, const std::wstring& b);

// `candidate` (which need not exist: its nearest existing folder counts) is `folder` itself or lies
// below it, following every link on the way as the file system would. False when `folder` is missing.
bool is_inside(const std::wstring& folder, const std::wstring& candidate);

}  // namespace device
