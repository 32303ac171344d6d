#include "device/system/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "device/base/text_encoding.h"
#include "device/system/system_error.h"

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
        bytes.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

// The rename itself reaches the disk only once the folder is synced.
void sync_folder(const std::string& file) {
    const auto slash = file.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : (slash == 0 ? "/" : file.substr(0, slash));
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

}  // namespace

void set_replace_stops_before_rename(bool stop) {
    g_stop_before_rename = stop;
}

bool replace_file_atomically(const std::wstring& path, std::string_view bytes) {
    const std::string target = encode_file_name(path);
    std::string temp = target;
    const auto slash = temp.rfind('/');
    temp.insert(slash == std::string::npos ? 0 : slash + 1, ".");
    temp += ".saving-XXXXXX";
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) {
        return fail_with_errno();
    }
    // Keep the permissions an existing file had; a new file gets the usual 0666 less the umask.
    struct stat old_facts {};
    if (::stat(target.c_str(), &old_facts) == 0) {
        ::fchmod(fd, old_facts.st_mode & 07777);
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        ::fchmod(fd, 0666 & ~mask);
    }
    const bool written = write_all(fd, bytes) && ::fsync(fd) == 0;
    const int saved_errno = errno;
    ::close(fd);
    if (!written || g_stop_before_rename) {
        ::unlink(temp.c_str());
        set_last_error(written ? error_code::gen_failure : error_from_errno(saved_errno));
        return false;
    }
    if (::rename(temp.c_str(), target.c_str()) != 0) {
        const int rename_errno = errno;
        ::unlink(temp.c_str());
        set_last_error(error_from_errno(rename_errno));
        return false;
    }
    sync_folder(target);
    set_last_error(0);
    return true;
}

}  // namespace device
