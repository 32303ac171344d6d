/*
 * Moves a file or symbolic link over an existing target, and copies a link as a link. A move tries
 * one rename first; if source and target lie on different file systems, it copies according to the
 * source's type and then unlinks the source. Results go out as the returned bool, with the reason
 * left in the last system error.
 */
#include "device/system/replacing_move.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "device/base/text_encoding.h"
#include "device/system/file_handle.h"
#include "device/system/pending_file.h"
#include "device/system/system_error.h"

namespace device {
namespace {

// A trailing slash would make lstat and readlink follow a link to its folder instead of seeing the
// link itself, so "/a/link/" becomes "/a/link". A lone "/" is kept.
std::string bytes_of(const std::wstring& path) {
    std::string bytes = encode_file_name(path);
    while (bytes.size() > 1 && bytes.back() == '/') {
        bytes.pop_back();
    }
    return bytes;
}

bool fail_errno(int err) {
    set_last_error(error_from_errno(err));
    return false;
}

bool copy_bytes_replacing(const std::wstring& from, const std::wstring& to) {
    FileHandle source;
    if (!source.open(from, FileOpenMode::Read)) {
        return false;
    }
    const int64_t size = source.size();
    PendingFile target;
    if (size < 0 || !target.create(to, static_cast<uint64_t>(size), from)) {
        return false;
    }
    // At most 1 MiB goes per round: 2.5 MiB is copied as 1, 1 and 0.5. An empty file skips the
    // loop and is committed empty.
    std::vector<char> buffer(1 << 20);
    for (int64_t left = size; left > 0;) {
        const int64_t want = left < static_cast<int64_t>(buffer.size()) ? left : buffer.size();
        const int64_t got = source.read(buffer.data(), want);
        // The size was taken once at the start; a shorter read, as when the file has shrunk since,
        // ends the copy before the commit.
        if (got != want) {
            set_last_error(error_code::gen_failure);
            return false;
        }
        if (!target.write_all(buffer.data(), got)) {
            return false;
        }
        left -= got;
    }
    return target.commit(PendingFile::Placing::Replace, true);
}

}  // namespace

bool copy_link(const std::wstring& from, const std::wstring& to, bool replace) {
    const std::string from_bytes = bytes_of(from);
    const std::string to_bytes = bytes_of(to);
    std::vector<char> text(4096);
    const ssize_t n = ::readlink(from_bytes.c_str(), text.data(), text.size());
    // readlink cuts a long text without an error, so a full buffer counts as too long: 4095 bytes
    // is the most accepted.
    if (n < 0 || static_cast<size_t>(n) >= text.size()) {
        return fail_errno(n < 0 ? errno : ENAMETOOLONG);
    }
    const std::string link_text(text.data(), static_cast<size_t>(n));
    if (!replace) {
        return ::symlink(link_text.c_str(), to_bytes.c_str()) == 0 ? (set_last_error(0), true)
                                                                   : fail_errno(errno);
    }
    // A new link under a free name beside the target, then one rename over it.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string temp =
            to_bytes + ".link-" + std::to_string(::getpid()) + "-" + std::to_string(attempt);
        if (::symlink(link_text.c_str(), temp.c_str()) != 0) {
            if (errno == EEXIST) {
                continue;
            }
            return fail_errno(errno);
        }
        if (::rename(temp.c_str(), to_bytes.c_str()) != 0) {
            // Kept before the unlink, which may overwrite errno.
            const int err = errno;
            ::unlink(temp.c_str());
            return fail_errno(err);
        }
        set_last_error(0);
        return true;
    }
    return fail_errno(EEXIST);
}

bool move_entry_replacing(const std::wstring& from, const std::wstring& to) {
    const std::string from_bytes = bytes_of(from);
    const std::string to_bytes = bytes_of(to);
    struct stat st {};
    if (::lstat(from_bytes.c_str(), &st) != 0) {
        return fail_errno(errno);
    }
    if (S_ISDIR(st.st_mode)) {
        return fail_errno(EISDIR);
    }
    struct stat old {};
    // A failed lstat is let through, since a missing target is an ordinary case.
    if (::lstat(to_bytes.c_str(), &old) == 0 && S_ISDIR(old.st_mode)) {
        return fail_errno(EISDIR);  // a folder is never replaced by a file
    }
    if (::rename(from_bytes.c_str(), to_bytes.c_str()) == 0) {
        set_last_error(0);
        return true;
    }
    // EXDEV alone means that the rename cannot cross file systems; any other error is final and
    // nothing is copied.
    if (errno != EXDEV) {
        return fail_errno(errno);
    }
    // Pipes, sockets and devices end in EINVAL here, though the rename above can move them within
    // one file system.
    const bool copied = S_ISLNK(st.st_mode)   ? copy_link(from, to, true)
                        : S_ISREG(st.st_mode) ? copy_bytes_replacing(from, to)
                                              : fail_errno(EINVAL);
    if (!copied) {
        return false;
    }
    // The copy stands synced in the target's place; only now may the source go.
    if (::unlink(from_bytes.c_str()) != 0) {
        return fail_errno(errno);
    }
    set_last_error(0);
    return true;
}

}  // namespace device
