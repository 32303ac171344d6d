/*
 * Answers questions about two paths by comparing device and inode numbers, once for `same_entry`
 * and at each step of a climb through the parent folders for `is_inside`.
 */
#include "device/system/file_identity.h"

#include <sys/stat.h>

#include "device/base/text_encoding.h"

namespace device {
namespace {

// A trailing slash would make lstat follow a final link, so it is cut off; "/" itself stays.
std::string bytes_of(const std::wstring& path) {
    std::string bytes = encode_file_name(path);
    while (bytes.size() > 1 && bytes.back() == '/') {
        bytes.pop_back();
    }
    return bytes;
}

bool same(const struct stat& a, const struct stat& b) {
    // An inode number is unique only within its file system, hence the device as well.
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

}  // namespace

bool same_entry(const std::wstring& a, const std::wstring& b) {
    struct stat sa {
    }, sb{};
    return ::lstat(bytes_of(a).c_str(), &sa) == 0 && ::lstat(bytes_of(b).c_str(), &sb) == 0 && same(sa, sb);
}

bool is_inside(const std::wstring& folder, const std::wstring& candidate) {
    struct stat outer {};
    if (::stat(bytes_of(folder).c_str(), &outer) != 0) {
        return false;
    }
    std::string path = bytes_of(candidate);
    // Walk up by "..", which the file system resolves through links and mounts, until the root.
    struct stat here {};
    // For "/data/new/sub" with only "/data" present, this tries "/data/new" and stops at "/data";
    // a bare missing name ends at ".".
    while (::stat(path.c_str(), &here) != 0) {
        const auto slash = path.rfind('/');
        if (slash == std::string::npos) {
            path = ".";
            break;
        }
        path = slash == 0 ? "/" : path.substr(0, slash);
    }
    if (::stat(path.c_str(), &here) != 0) {
        return false;
    }
    for (int depth = 0; depth < 4096; ++depth) {
        if (same(here, outer)) {
            return true;
        }
        path += "/..";
        struct stat up {};
        if (::stat(path.c_str(), &up) != 0 || same(up, here)) {
            return false;  // the root (its parent is itself)
        }
        here = up;
    }
    return false;
}

}  // namespace device
