#pragma once
// A mutex that every process of the user can name: a lock file "<name>.lock" in the runtime folder,
// held with flock. The kernel drops the lock when the holding process ends, however it ends, so a
// crashed holder never blocks the next start (the handheld's abandoned mutex).
// One NamedMutex is used by one thread.
#include <cstdint>
#include <string>

namespace device {

class NamedMutex {
  public:
    NamedMutex() = default;
    ~NamedMutex();
    NamedMutex(const NamedMutex&) = delete;
    NamedMutex& operator=(const NamedMutex&) = delete;

    // Creates or opens the lock file; false when the runtime folder or the file cannot be had. The name
    // may not contain "/".
    bool open(const std::string& name);
    bool is_open() const { return m_fd >= 0; }
    // Waits without limit until this process holds it. False when not open.
    bool lock();
    // Waits at most `timeout_ms`; false when not open or still held elsewhere by then. A lock file has no
    // timed wait, so this looks again at growing intervals (up to 50 ms): it is for the rare wait of a
    // start behind another start, never for a loop that runs all the time.
    bool lock_for(uint32_t timeout_ms);
    // Takes it only when free at once.
    bool try_lock();
    void unlock();
    void close();
    bool is_held() const { return m_held; }

  private:
    int m_fd = -1;
    bool m_held = false;
};

}  // namespace device
