#pragma once
// A thread's inbox of device notices. The player and recorder threads own one each: their devices post
// open, done and close notices into it, and their owners post Wake and Quit into the same inbox, so the
// thread waits in one place for both. Posting never blocks and never waits for the owning thread, so a
// device may post while the owner holds its own locks (a reset from inside a notice handler).
//
// Notices come out in the order they were posted (one FIFO for all posters). Safe from any thread;
// `wait` and `poll` are meant for the one owning thread.
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <optional>

#include "device/sound/sound_notice.h"

namespace device {

class NoticeChannel {
  public:
    NoticeChannel() = default;
    NoticeChannel(const NoticeChannel&) = delete;
    NoticeChannel& operator=(const NoticeChannel&) = delete;

    void post(const Notice& notice);
    // The owner's wake-up (WM_USER) and its request to end.
    void post_wake(uintptr_t param = 0) { post(Notice{NoticeKind::Wake, 0, nullptr, param}); }
    void post_quit() { post(Notice{NoticeKind::Quit, 0, nullptr, 0}); }

    // Blocks until a notice is there and takes it out.
    Notice wait();
    // Takes the next notice out without blocking.
    std::optional<Notice> poll();
    size_t size() const;

  private:
    mutable std::mutex m_mutex;
    std::condition_variable m_posted;
    std::deque<Notice> m_notices;
};

}  // namespace device
