/*
 * Saves go through replace(), which writes a temporary file beside the target, syncs it, renames
 * it over the target and then syncs the folder. The two calls that take bytes differ only in how
 * the path is encoded and which mode the file gets. replace_file_with() starts from a file that is
 * already written and does just the sync and the rename.
 */
#include "device/system/atomic_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "device/base/text_encoding.h"
#include "device/system/system_error.h"
#include "device/system/unfinished_saves.h"

namespace device {
namespace {

bool g_stop_before_rename = false;

bool write_all(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        // A write may accept fewer bytes than asked, so the loop goes on with the rest.
        bytes.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

std::string folder_of(const std::string& file) {
    const auto slash = file.rfind('/');
    // "a.txt" gives ".", "/a.txt" gives "/" and "/x/a.txt" gives "/x".
    return slash == std::string::npos ? "." : (slash == 0 ? "/" : file.substr(0, slash));
}

// The rename itself reaches the disk only once the folder is synced.
void sync_folder(const std::string& file) {
    const int fd = ::open(folder_of(file).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // A failure here is ignored because the rename has already taken effect, so the caller still
    // gets success.
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// The mode of the new file: the one given, else the old file's, else the usual 0666 less the umask.
mode_t mode_for(const std::string& target, int wanted) {
    if (wanted >= 0) {
        return static_cast<mode_t>(wanted);
    }
    struct stat old_facts {};
    if (::stat(target.c_str(), &old_facts) == 0) {
        // Drops the file type bits and keeps the permissions with the set-id and sticky bits.
        return old_facts.st_mode & 07777;
    }
    // The umask can be read only by setting it, so it is put back at once. A umask of 022 gives
    // 0644.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

bool replace(const std::string& target, std::string_view bytes, int wanted_mode) {
    remove_unfinished_saves(folder_of(target));
    std::string temp = unfinished_save_template(target);
    // mkostemp writes the chosen name into `temp`, which the later unlink and rename rely on.
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) {
        return fail_with_errno();
    }
    // Held until the file is renamed or removed: a later save's clean-up leaves a live writer's file be.
    ::flock(fd, LOCK_EX);
    ::fchmod(fd, mode_for(target, wanted_mode));
    const bool written = write_all(fd, bytes) && ::fsync(fd) == 0;
    // Saved before unlink and close, which may overwrite errno.
    const int saved_errno = errno;
    if (!written || g_stop_before_rename) {
        ::unlink(temp.c_str());
        ::close(fd);
        // With everything written, only the test hook leads here and errno means nothing, so a
        // general failure is reported.
        set_last_error(written ? error_code::gen_failure : error_from_errno(saved_errno));
        return false;
    }
    if (::rename(temp.c_str(), target.c_str()) != 0) {
        const int rename_errno = errno;
        ::unlink(temp.c_str());
        ::close(fd);
        set_last_error(error_from_errno(rename_errno));
        return false;
    }
    ::close(fd);
    sync_folder(target);
    set_last_error(0);
    return true;
}

}  // namespace

void set_replace_stops_before_rename(bool stop) {
    g_stop_before_rename = stop;
}

bool replace_file_atomically(const std::wstring& path, std::string_view bytes) {
    return replace(encode_file_name(path), bytes, -1);
}

bool replace_private_file_atomically(const std::string& path, std::string_view bytes) {
    return replace(path, bytes, 0600);
}

bool replace_file_with(const std::wstring& path, const std::wstring& from) {
    const std::string target = encode_file_name(path);
    const std::string source = encode_file_name(from);
    // O_NOFOLLOW refuses a symbolic link: the sync would reach the file it points to, while the
    // rename would move the link itself.
    const int fd = ::open(source.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) {
        return fail_with_errno();
    }
    struct stat facts {};
    const bool synced = ::fstat(fd, &facts) == 0 && S_ISREG(facts.st_mode) && ::fsync(fd) == 0;
    const int saved_errno = errno;
    ::close(fd);
    if (!synced) {
        // Finding something other than a regular file sets no errno, so that case needs its own
        // error code.
        set_last_error(S_ISREG(facts.st_mode) ? error_from_errno(saved_errno) : error_code::access_denied);
        return false;
    }
    if (::rename(source.c_str(), target.c_str()) != 0) {
        return fail_with_errno();
    }
    sync_folder(target);
    set_last_error(0);
    return true;
}

}  // namespace device
