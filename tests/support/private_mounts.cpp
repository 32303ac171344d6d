/*
 * Takes the process into its own mount namespace once, then mounts and unmounts tmpfs volumes
 * there. Failures are kept as text for the caller instead of being thrown.
 */
#include "tests/support/private_mounts.h"

#include <sched.h>
#include <sys/mount.h>

#include <cerrno>
#include <cstring>

namespace testing_support {

std::string private_mounts() {
    // The static runs this once and keeps the answer, failures included, so a refused attempt is
    // not repeated.
    static const std::string reason = [] {
        if (::unshare(CLONE_NEWNS) != 0) {
            return std::string("cannot enter a private mount namespace (") + std::strerror(errno) +
                   "): needs root";
        }
        // A new namespace can still share mount events with the old one; without this step a tmpfs
        // could show up outside.
        if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
            return std::string("cannot make the mounts private (") + std::strerror(errno) + ")";
        }
        return std::string();
    }();
    return reason;
}

SmallVolume::SmallVolume(const std::string& folder, const std::string& size) : m_folder(folder) {
    m_error = private_mounts();
    if (!m_error.empty()) {
        return;
    }
    const std::string options = "size=" + size;
    if (::mount("tmpfs", folder.c_str(), "tmpfs", 0, options.c_str()) != 0) {
        m_error = std::string("cannot mount a tmpfs: ") + std::strerror(errno);
    }
}

SmallVolume::~SmallVolume() {
    // After a failed mount there is nothing of ours to detach, and unmounting could hit another
    // mount on that folder.
    if (m_error.empty()) {
        ::umount2(m_folder.c_str(), MNT_DETACH);
    }
}

}  // namespace testing_support
