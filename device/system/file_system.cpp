/*
 * Asks about, lists and changes entries of the disk through POSIX and Linux calls, reporting
 * through the thread's last error. `to_bytes` first turns a path into bytes without trailing
 * slashes; `facts_at` then turns a statx answer into attributes, size and times, for single
 * entries and for `list_folder` alike. `copy_file` and `move_entry` refuse an existing target: a
 * copy is built under a temporary name and renamed into place, and a move between file systems
 * becomes a copy followed by a delete. `fail` and `succeed` set the last error and return the
 * matching bool, so callers can return them directly.
 */
#include "device/system/file_system.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "device/base/text_encoding.h"
#include "device/base/wide_char.h"
#include "device/system/file_handle.h"
#include "device/system/replacing_move.h"
#include "device/system/system_error.h"

namespace device {
namespace {

// "/music/live//" becomes "/music/live". With the slash left on, a link would be followed where
// the link itself is meant, and `base_of` would give an empty name. The root "/" stays.
std::string to_bytes(const std::wstring& path) {
    std::string bytes = encode_file_name(path);
    while (bytes.size() > 1 && bytes.back() == '/') {
        bytes.pop_back();
    }
    return bytes;
}

bool parent_is_missing(const std::string& bytes) {
    const auto slash = bytes.rfind('/');
    if (slash == std::string::npos || slash == 0) {
        return false;
    }
    struct stat st {};
    return ::stat(bytes.substr(0, slash).c_str(), &st) != 0;
}

bool fail(int err, const std::string& bytes) {
    set_last_error(error_from_errno(err, err == ENOENT && parent_is_missing(bytes)));
    return false;
}

bool succeed() {
    set_last_error(error_code::success);
    return true;
}

FileTime to_file_time(const struct statx_timestamp& t) {
    return {t.tv_sec, static_cast<int32_t>(t.tv_nsec)};
}

// Facts of an already resolved path, relative to `dir_fd` (AT_FDCWD for whole paths). A missing entry
// sets path_not_found for a missing folder when `explain_missing`, else file_not_found either way.
std::optional<EntryFacts> facts_at(int dir_fd, const char* name, std::string_view base_name,
                                   bool explain_missing = true) {
    // The entry itself is read first, so that a link is recognised; a second statx then reads the
    // target, whose type, size and times count from there on. A link to a folder ends up with both
    // reparse_point and directory.
    struct statx link {};
    if (::statx(dir_fd, name, AT_SYMLINK_NOFOLLOW, STATX_BASIC_STATS | STATX_BTIME, &link) != 0) {
        if (explain_missing) {
            fail(errno, name);
        } else {
            set_last_error(error_from_errno(errno));
        }
        return std::nullopt;
    }
    EntryFacts facts;
    struct statx target = link;
    const bool is_link = S_ISLNK(link.stx_mode);
    if (is_link) {
        facts.attributes |= file_attribute::reparse_point;
        if (::statx(dir_fd, name, 0, STATX_BASIC_STATS | STATX_BTIME, &target) != 0) {
            // A dangling link: shown as a file so that it can still be deleted.
            facts.attributes |= file_attribute::archive;
            facts.last_write_time = facts.creation_time = to_file_time(link.stx_mtime);
            succeed();
            return facts;
        }
    }
    if (S_ISDIR(target.stx_mode)) {
        facts.attributes |= file_attribute::directory;
    } else if (S_ISREG(target.stx_mode)) {
        facts.attributes |= file_attribute::archive;
        facts.size = target.stx_size;
    } else {
        // Devices, sockets and FIFOs are reported as missing, which is how `list_folder` comes to
        // leave them out.
        set_last_error(error_code::file_not_found);
        return std::nullopt;
    }
    // Only the owner's write bit counts, whoever the caller is; `set_read_only` gives back just
    // that bit.
    if ((target.stx_mode & S_IWUSR) == 0) {
        facts.attributes |= file_attribute::read_only;
    }
    if (!base_name.empty() && base_name[0] == '.') {
        facts.attributes |= file_attribute::hidden;
    }
    facts.last_write_time = to_file_time(target.stx_mtime);
    // Not every file system records a birth time; stx_mask tells whether the field was filled.
    facts.creation_time =
        (target.stx_mask & STATX_BTIME) ? to_file_time(target.stx_btime) : facts.last_write_time;
    succeed();
    return facts;
}

std::string_view base_of(const std::string& bytes) {
    const auto slash = bytes.rfind('/');
    return slash == std::string::npos ? std::string_view(bytes) : std::string_view(bytes).substr(slash + 1);
}

bool wildcard_from(std::wstring_view p, std::wstring_view n) {
    // Iterative match with one back-track point for the last "*": linear in practice, never recursive.
    std::size_t pi = 0, ni = 0, star = std::wstring_view::npos, resume = 0;
    while (ni < n.size()) {
        if (pi < p.size() && (p[pi] == L'?' || (p[pi] != L'*' && lower_char(p[pi]) == lower_char(n[ni])))) {
            ++pi;
            ++ni;
        } else if (pi < p.size() && p[pi] == L'*') {
            star = pi++;
            resume = ni;
        } else if (star != std::wstring_view::npos) {
            // The last "*" takes one more character and matching resumes behind it. With "a*bc"
            // and "abbc" the star first takes nothing and "c" fails on the second "b"; then the
            // star takes the first "b" and the rest matches.
            pi = star + 1;
            ni = ++resume;
        } else {
            return false;
        }
    }
    while (pi < p.size() && p[pi] == L'*') {
        ++pi;
    }
    return pi == p.size();
}

}  // namespace

bool is_executable_file(const std::wstring& path) {
    const auto facts = entry_facts(path);
    return facts && (facts->attributes & file_attribute::directory) == 0 &&
           ::access(encode_file_name(path).c_str(), X_OK) == 0;
}

std::optional<std::wstring> existing_absolute_path(const std::wstring& path) {
    std::error_code error;
    const std::filesystem::path relative(encode_file_name(path));
    if (!std::filesystem::exists(relative, error)) {
        return std::nullopt;
    }
    // lexically_normal works on the text alone: from "/home/x", "../a/./b" becomes "/home/a/b",
    // and links in the path are not resolved.
    const auto absolute = std::filesystem::absolute(relative, error).lexically_normal();
    if (error) {
        return std::nullopt;
    }
    return decode_file_name(absolute.string());
}

std::optional<EntryFacts> entry_facts(const std::wstring& path) {
    const std::string bytes = to_bytes(path);
    if (bytes.empty()) {
        set_last_error(error_code::path_not_found);
        return std::nullopt;
    }
    // A missing entry's error already tells a missing folder from a missing name (see fail).
    return facts_at(AT_FDCWD, bytes.c_str(), base_of(bytes));
}

std::optional<EntryFacts> entry_facts_if_there(const std::wstring& path) {
    const std::string bytes = to_bytes(path);
    if (bytes.empty()) {
        set_last_error(error_code::path_not_found);
        return std::nullopt;
    }
    return facts_at(AT_FDCWD, bytes.c_str(), base_of(bytes), false);
}

bool wildcard_match(std::wstring_view pattern, std::wstring_view name) {
    if (wildcard_from(pattern, name)) {
        return true;
    }
    // "x.*" also stands for "x" without any extension, as on the handheld.
    if (pattern.size() >= 2 && pattern.substr(pattern.size() - 2) == L".*") {
        // "report.*" is tried again as "report" and so takes the bare name; "*.*" becomes "*" and
        // takes every name.
        return wildcard_from(pattern.substr(0, pattern.size() - 2), name);
    }
    return false;
}

bool list_folder(const std::wstring& folder, std::wstring_view pattern, std::vector<FolderEntry>& out) {
    out.clear();
    const std::string bytes = folder.empty() ? std::string(".") : to_bytes(folder);
    DIR* dir = ::opendir(bytes.c_str());
    if (!dir) {
        return fail(errno, bytes);
    }
    const int dir_fd = ::dirfd(dir);
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view raw(entry->d_name);
        if (raw == "." || raw == "..") {
            continue;
        }
        std::wstring name = decode_file_name(raw);
        if (!wildcard_match(pattern, name)) {
            continue;
        }
        // The name is looked up in the open folder, so the lookup does not depend on the folder's
        // path still being the same.
        auto facts = facts_at(dir_fd, entry->d_name, raw);
        if (!facts) {
            continue;  // special file, or gone meanwhile
        }
        out.push_back({std::move(name), *facts});
    }
    ::closedir(dir);
    std::sort(out.begin(), out.end(), [](const FolderEntry& a, const FolderEntry& b) {
        return compare_ignoring_case(a.name, b.name) < 0;
    });
    // Entries skipped above may have left file_not_found as the last error; a finished listing
    // resets it to success.
    return succeed();
}

bool make_folder(const std::wstring& path) {
    const std::string bytes = to_bytes(path);
    return ::mkdir(bytes.c_str(), 0777) == 0 ? succeed() : fail(errno, bytes);
}

bool remove_folder(const std::wstring& path) {
    const std::string bytes = to_bytes(path);
    return ::rmdir(bytes.c_str()) == 0 ? succeed() : fail(errno, bytes);
}

bool remove_file(const std::wstring& path) {
    const std::string bytes = to_bytes(path);
    return ::unlink(bytes.c_str()) == 0 ? succeed() : fail(errno, bytes);
}

bool set_read_only(const std::wstring& path, bool read_only) {
    const std::string bytes = to_bytes(path);
    struct stat st {};
    if (::stat(bytes.c_str(), &st) != 0) {
        return fail(errno, bytes);
    }
    // Setting takes the write bit from owner, group and others, clearing returns it to the owner
    // alone: 0664 becomes 0444 and then 0644.
    const mode_t mode = read_only ? (st.st_mode & ~(S_IWUSR | S_IWGRP | S_IWOTH)) : (st.st_mode | S_IWUSR);
    return ::chmod(bytes.c_str(), mode & 07777) == 0 ? succeed() : fail(errno, bytes);
}

bool copy_file(const std::wstring& from, const std::wstring& to) {
    const std::string from_bytes = to_bytes(from);
    const std::string to_bytes_ = to_bytes(to);
    struct stat st {};
    if (::stat(from_bytes.c_str(), &st) != 0) {
        return fail(errno, from_bytes);
    }
    struct stat existing {};
    // lstat also finds a dangling link, which counts as an existing target. This early test spares
    // a useless copy; the no-replace rename at the end covers a target that appears in the
    // meantime.
    if (::lstat(to_bytes_.c_str(), &existing) == 0) {
        set_last_error(error_code::already_exists);
        return false;
    }
    FileHandle source;
    if (!source.open(from, FileOpenMode::Read)) {
        return false;
    }
    // The copy grows under a hidden name beside the target and takes the target's name only when it is
    // complete and on the disk, so no one ever sees half a file under the real name.
    const auto slash = to_bytes_.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : to_bytes_.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? to_bytes_ : to_bytes_.substr(slash + 1);
    // For "/music/a.ogg" this gives "/music/.a.ogg.partial-" plus six characters filled in by
    // mkostemp. Staying in the target's folder keeps both names on one file system, without which
    // the final rename could not work.
    std::string temp = folder + "." + name + ".partial-XXXXXX";
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) {
        return fail(errno, temp);
    }
    // The error comes in as a value because close and unlink may overwrite errno. This is usable
    // only while fd is open, so failures after the final close clean up by themselves.
    auto abandon = [&](int err) {
        ::close(fd);
        ::unlink(temp.c_str());
        set_last_error(error_from_errno(err));
        return false;
    };
    static constexpr int64_t kChunk = 1 << 20;
    std::vector<char> buffer(kChunk);
    for (;;) {
        const int64_t got = source.read(buffer.data(), kChunk);
        if (got < 0) {
            return abandon(EIO);
        }
        if (got == 0) {
            break;
        }
        for (int64_t done = 0; done < got;) {
            const ssize_t put = ::write(fd, buffer.data() + done, static_cast<size_t>(got - done));
            if (put < 0 && errno == EINTR) {
                continue;
            }
            // A write that moves nothing and reports no error is treated as a full disk, so the
            // loop cannot spin.
            if (put <= 0) {
                return abandon(put < 0 ? errno : ENOSPC);
            }
            done += put;
        }
    }
    // These times were read before the source was opened, so reading it for the copy does not show
    // in them. They are set after the last write, which would change the modification time.
    const struct timespec times[2] = {st.st_atim, st.st_mtim};
    ::fchmod(fd, st.st_mode & 07777);
    ::futimens(fd, times);
    if (::fsync(fd) != 0) {
        return abandon(errno);
    }
    ::close(fd);
    if (::renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, to_bytes_.c_str(), RENAME_NOREPLACE) != 0) {
        int err = errno;
        // File systems without the no-replace rename: a hard link never replaces either.
        if (err == EINVAL || err == ENOSYS) {
            // After link the data has two names; the unlink below removes the hidden one, or the
            // whole copy when link failed too.
            err = ::link(temp.c_str(), to_bytes_.c_str()) == 0 ? 0 : errno;
        }
        ::unlink(temp.c_str());
        if (err != 0) {
            set_last_error(error_from_errno(err));
            return false;
        }
    }
    return succeed();
}

bool move_entry(const std::wstring& from, const std::wstring& to) {
    const std::string from_bytes = to_bytes(from);
    const std::string to_bytes_ = to_bytes(to);
    if (::renameat2(AT_FDCWD, from_bytes.c_str(), AT_FDCWD, to_bytes_.c_str(), RENAME_NOREPLACE) == 0) {
        return succeed();
    }
    int err = errno;
    if (err == EINVAL || err == ENOSYS) {
        // No no-replace rename here: test first (a narrow race, but never a silent replace of a file
        // that existed before the call).
        struct stat st {};
        if (::lstat(to_bytes_.c_str(), &st) == 0) {
            set_last_error(error_code::already_exists);
            return false;
        }
        if (::rename(from_bytes.c_str(), to_bytes_.c_str()) == 0) {
            return succeed();
        }
        err = errno;
    }
    if (err != EXDEV) {
        return fail(err, err == ENOENT ? from_bytes : to_bytes_);
    }
    struct stat st {};
    if (::lstat(from_bytes.c_str(), &st) != 0) {
        return fail(errno, from_bytes);
    }
    if (S_ISLNK(st.st_mode)) {
        // A link crosses as the link it is: made anew there, then removed here.
        if (!copy_link(from, to, false)) {
            return false;
        }
        return ::unlink(from_bytes.c_str()) == 0 ? succeed() : fail(errno, from_bytes);
    }
    // A folder is not carried across file systems here: the caller gets not_same_device and the
    // source is untouched.
    if (!S_ISREG(st.st_mode)) {
        set_last_error(error_code::not_same_device);
        return false;
    }
    if (!copy_file(from, to)) {
        return false;
    }
    // The source goes only after `copy_file` has put the complete copy under its final name, so
    // there is no moment without a whole file.
    if (::unlink(from_bytes.c_str()) != 0) {
        // The source stays; take the copy back so the move leaves things as they were.
        const int unlink_err = errno;
        ::unlink(to_bytes_.c_str());
        set_last_error(error_from_errno(unlink_err));
        return false;
    }
    return succeed();
}

std::optional<uint64_t> free_space(const std::wstring& path) {
    const std::string bytes = to_bytes(path);
    struct statvfs vfs {};
    if (::statvfs(bytes.c_str(), &vfs) != 0) {
        fail(errno, bytes);
        return std::nullopt;
    }
    succeed();
    // f_bavail leaves out blocks reserved for the superuser and counts in units of f_frsize:
    // 250000 blocks of 4096 bytes give 1024000000. The cast makes the product 64-bit.
    return static_cast<uint64_t>(vfs.f_bavail) * vfs.f_frsize;
}

}  // namespace device
