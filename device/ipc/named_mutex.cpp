/*
 * Provides a lock between processes by holding flock on a file that open creates when needed.
 * Locking needs a successful open first, and closing or destroying the object releases the lock.
 * The file itself is never removed, since a process that still had the deleted file open and one
 * that made a new file could both hold "the" lock.
 */
#include "device/ipc/named_mutex.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <thread>

#include "device/ipc/runtime_folder.h"

namespace device {

NamedMutex::~NamedMutex() {
    close();
}

bool NamedMutex::open(const std::string& name) {
    close();
    const std::string folder = runtime_folder();
    if (folder.empty() || name.empty() || name.find('/') != std::string::npos) {
        return false;
    }
    const std::string path = folder + "/" + name + ".lock";
    m_fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    return m_fd >= 0;
}

bool NamedMutex::lock() {
    if (m_fd < 0) {
        return false;
    }
    while (::flock(m_fd, LOCK_EX) != 0) {
        if (errno != EINTR) {
            return false;
        }
    }
    m_held = true;
    return true;
}

bool NamedMutex::lock_for(uint32_t timeout_ms) {
    using std::chrono::milliseconds;
    const auto deadline = std::chrono::steady_clock::now() + milliseconds(timeout_ms);
    milliseconds pause(2);
    // The first try comes before the deadline check, so a timeout of 0 still takes a free lock.
    // Pauses then run 2, 4, 8, 16, 32 and 50 ms.
    while (!try_lock()) {
        const auto now = std::chrono::steady_clock::now();
        if (m_fd < 0 || now >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(
            std::min(pause, std::chrono::duration_cast<milliseconds>(deadline - now) + milliseconds(1)));
        pause = std::min(pause * 2, milliseconds(50));
    }
    return true;
}

// Locks are not counted: taking a held lock again succeeds, and one unlock releases it.
bool NamedMutex::try_lock() {
    if (m_fd < 0 || ::flock(m_fd, LOCK_EX | LOCK_NB) != 0) {
        return false;
    }
    m_held = true;
    return true;
}

void NamedMutex::unlock() {
    if (m_fd >= 0 && m_held) {
        ::flock(m_fd, LOCK_UN);
    }
    m_held = false;
}

void NamedMutex::close() {
    unlock();
    if (m_fd >= 0) {
        ::close(m_fd);
    }
    m_fd = -1;
}

}  // namespace device
