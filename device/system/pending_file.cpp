/*
 * Builds a file under a temporary name and gives it the target's name only when it is complete.
 * create opens the temporary file and reserves space for larger sizes; write_all and append_from
 * fill it in sequence; commit trims, syncs and renames it. Until then the target is untouched, and
 * a failed create or commit removes the temporary file. An open m_fd marks a file in progress, and
 * write_all, append_from and commit fail with invalid_handle without one. A failed append removes
 * nothing by itself: the file goes with abandon, the next create or the destructor.
 */
#include "device/system/pending_file.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "device/base/text_encoding.h"
#include "device/system/file_handle.h"
#include "device/system/kernel_copy_refusals.h"
#include "device/system/system_error.h"
#include "device/system/unfinished_saves.h"

namespace device {
namespace {

std::string without_trailing_slashes(std::string bytes) {
    while (bytes.size() > 1 && bytes.back() == '/') {
        bytes.pop_back();
    }
    return bytes;
}

mode_t mode_of(const std::wstring& source) {
    struct stat st {};
    if (!source.empty() && ::stat(encode_file_name(source).c_str(), &st) == 0) {
        return st.st_mode & 07777;
    }
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

bool fail_errno(int err) {
    set_last_error_from_errno(err);
    return false;
}

// The file system of the folder a target lies in (0 when that cannot be told), asked once for a run of
// files into the same folder.
uint64_t folder_device(const std::string& target) {
    thread_local std::string last_folder;
    thread_local uint64_t last_device = 0;
    const auto slash = target.rfind('/');
    // "a" lies in ".", "/a" in "/" and "/d/a" in "/d".
    const std::string folder =
        slash == std::string::npos ? std::string(".") : (slash == 0 ? "/" : target.substr(0, slash));
    if (folder != last_folder) {
        struct stat st {};
        last_device = ::stat(folder.c_str(), &st) == 0 ? static_cast<uint64_t>(st.st_dev) : 0;
        last_folder = folder;
    }
    return last_device;
}

}  // namespace

PendingFile::~PendingFile() {
    abandon();
}

bool PendingFile::create(const std::wstring& target, uint64_t size, const std::wstring& mode_source) {
    return create_with_mode(target, size, mode_of(mode_source));
}

bool PendingFile::create(const std::wstring& target, uint64_t size, uint32_t mode) {
    return create_with_mode(target, size, mode & 07777);
}

bool PendingFile::create_with_mode(const std::wstring& target, uint64_t size, uint32_t mode) {
    // Lets one object serve for several files in turn: an uncommitted earlier one is removed.
    abandon();
    m_target = without_trailing_slashes(encode_file_name(target));
    m_temp = unfinished_save_template(m_target);
    // Fills in the name inside m_temp itself and opens the file as 0600; the wanted mode comes
    // with fchmod below.
    m_fd = ::mkostemp(m_temp.data(), O_CLOEXEC);
    if (m_fd < 0) {
        const int err = errno;
        m_temp.clear();
        return fail_errno(err);
    }
    m_written = 0;
    m_reserved = size;
    m_in_kernel = true;
    // A file that goes out in one write meets a full volume at that write, before any progress; only
    // larger ones need the reservation to fail at once, and the lock that keeps a save's clean-up away
    // from a live copy while it grows (held until the file is renamed or removed).
    if (size > kUnreservedSize) {
        ::flock(m_fd, LOCK_EX);
    }
    ::fchmod(m_fd, static_cast<mode_t>(mode));
    if (size > kUnreservedSize) {
        // Returns the error instead of setting errno, and extends the file to the full size, which
        // commit cuts back if less was written.
        const int err = ::posix_fallocate(m_fd, 0, static_cast<off_t>(size));
        // File systems without reservation get the file as it grows; anything else (ENOSPC) fails now.
        if (err != 0 && err != EOPNOTSUPP && err != EINVAL) {
            abandon();
            return fail_errno(err);
        }
    }
    set_last_error(error_code::success);
    return true;
}

bool PendingFile::write_all(const void* data, int64_t n) {
    if (m_fd < 0) {
        set_last_error(error_code::invalid_handle);
        return false;
    }
    const char* bytes = static_cast<const char*>(data);
    while (n > 0) {
        const ssize_t put = ::write(m_fd, bytes, static_cast<size_t>(n));
        if (put < 0 && errno == EINTR) {
            continue;
        }
        // A write of 0 is reported as a full volume, as retrying it could loop for ever.
        if (put <= 0) {
            return fail_errno(put < 0 ? errno : ENOSPC);
        }
        bytes += put;
        n -= put;
        m_written += put;
    }
    return true;
}

bool PendingFile::append_in_kernel(int source_fd, int64_t& n, bool& refused) {
    refused = false;
    while (n > 0) {
        // Null offsets make both descriptors advance, and n drops with them. If 100 bytes were
        // asked for and 60 moved before a refusal, the buffer carries on with the remaining 40
        // from the right place.
        const ssize_t moved = ::copy_file_range(source_fd, nullptr, m_fd, nullptr, static_cast<size_t>(n), 0);
        if (moved > 0) {
            n -= moved;
            m_written += moved;
            continue;
        }
        if (moved < 0 && errno == EINTR) {
            continue;
        }
        if (moved < 0 && (errno == EXDEV || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP)) {
            refused = true;  // not between these file systems: the buffer does it
            return true;
        }
        return fail_errno(moved < 0 ? errno : EIO);  // 0: the source ended before its size
    }
    return true;
}

bool PendingFile::append_through_buffer(int source_fd, int64_t n) {
    char buffer[65536];
    while (n > 0) {
        const ssize_t want =
            n < static_cast<int64_t>(sizeof buffer) ? static_cast<ssize_t>(n) : sizeof buffer;
        const ssize_t got = ::read(source_fd, buffer, static_cast<size_t>(want));
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            return fail_errno(got < 0 ? errno : EIO);
        }
        if (!write_all(buffer, got)) {
            return false;
        }
        n -= got;
    }
    return true;
}

bool PendingFile::append_from(int source_fd, int64_t n) {
    if (m_fd < 0) {
        set_last_error(error_code::invalid_handle);
        return false;
    }
    bool refused = false;
    if (m_in_kernel && !append_in_kernel(source_fd, n, refused)) {
        return false;
    }
    // Later appends to this file skip the kernel too; in this overload the refusal is not shared
    // with other files.
    m_in_kernel = m_in_kernel && !refused;
    return append_through_buffer(source_fd, n);
}

bool PendingFile::append_from(const FileHandle& source, int64_t n) {
    if (m_fd < 0) {
        set_last_error(error_code::invalid_handle);
        return false;
    }
    const uint64_t from = source.opened().device;
    // The flag comes first, so neither the lock nor the folder lookup is paid for while no refusal
    // is on record.
    if (m_in_kernel && any_kernel_copy_refusal() && kernel_copy_refused(from, folder_device(m_target))) {
        m_in_kernel = false;
    }
    bool refused = false;
    if (m_in_kernel && !append_in_kernel(source.descriptor(), n, refused)) {
        return false;
    }
    if (refused) {
        m_in_kernel = false;
        // An unknown device, 0, is not recorded, since it would match other folders whose device
        // is unknown.
        if (const uint64_t to = folder_device(m_target); to != 0) {
            remember_kernel_copy_refusal(from, to);
        }
    }
    return append_through_buffer(source.descriptor(), n);
}

bool PendingFile::commit(Placing placing, bool sync) {
    if (m_fd < 0) {
        set_last_error(error_code::invalid_handle);
        return false;
    }
    // Cuts off an unused reservation: 1,000,000 reserved and 600,000 written leaves 600,000.
    if (static_cast<uint64_t>(m_written) != m_reserved &&
        ::ftruncate(m_fd, static_cast<off_t>(m_written)) != 0) {
        // Saved because the calls in abandon may change errno.
        const int err = errno;
        abandon();
        return fail_errno(err);
    }
    // Contents must reach the disk before the rename; otherwise a crash could leave the target's
    // name on incomplete data in place of the old file.
    if ((sync || placing == Placing::Replace) && ::fsync(m_fd) != 0) {
        const int err = errno;
        abandon();
        return fail_errno(err);
    }
    int err = 0;
    if (placing == Placing::Replace) {
        err = ::rename(m_temp.c_str(), m_target.c_str()) == 0 ? 0 : errno;
    } else if (::renameat2(AT_FDCWD, m_temp.c_str(), AT_FDCWD, m_target.c_str(), RENAME_NOREPLACE) != 0) {
        err = errno;
        // File systems without the no-replace rename: a hard link never replaces either.
        if (err == EINVAL || err == ENOSYS) {
            // link fails with EEXIST if the target exists; on success the file has two names until
            // the temporary one is removed.
            err = ::link(m_temp.c_str(), m_target.c_str()) == 0 ? 0 : errno;
            if (err == 0) {
                ::unlink(m_temp.c_str());
            }
        }
    }
    if (err != 0) {
        abandon();
        return fail_errno(err);
    }
    ::close(m_fd);
    // From here abandon, and so the destructor, finds nothing to remove.
    m_fd = -1;
    m_temp.clear();
    // The new name is an entry in the folder, so the folder is synced to make it outlast a crash.
    if (sync || placing == Placing::Replace) {
        const auto slash = m_target.rfind('/');
        const std::string folder =
            slash == std::string::npos ? std::string(".") : (slash == 0 ? "/" : m_target.substr(0, slash));
        const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dir >= 0) {
            ::fsync(dir);
            ::close(dir);
        }
    }
    set_last_error(error_code::success);
    return true;
}

void PendingFile::abandon() {
    if (m_fd >= 0) {
        ::unlink(m_temp.c_str());
        ::close(m_fd);
        m_fd = -1;
    }
    m_temp.clear();
    m_written = 0;
    m_reserved = 0;
}

}  // namespace device
