#pragma once
// Small file systems of a test's own: the test process enters a private mount namespace once, and what
// it mounts there no other process sees (a full volume, a volume that disappears). Needs the right to
// mount (root, as in CI); tests skip with the reason otherwise.
#include <sched.h>
#include <sys/mount.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace testing_support {

// Why mounting is not possible here, or empty when it is (the namespace is entered once per process).
inline std::string private_mounts() {
    static const std::string reason = [] {
        if (::unshare(CLONE_NEWNS) != 0) {
            return std::string("cannot enter a private mount namespace (") + std::strerror(errno) +
                   "): needs root";
        }
        if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
            return std::string("cannot make the mounts private (") + std::strerror(errno) + ")";
        }
        return std::string();
    }();
    return reason;
}

}  // namespace testing_support
