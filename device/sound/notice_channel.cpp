/*
 * Keeps notices in a mutex-guarded deque, added at the back and taken from the front, with a
 * condition variable to wake a blocked wait.
 */
#include "device/sound/notice_channel.h"

namespace device {

void NoticeChannel::post(const Notice& notice) {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_notices.push_back(notice);
    }
    m_posted.notify_one();
}

Notice NoticeChannel::wait() {
    std::unique_lock<std::mutex> lock(m_mutex);
    // The predicate covers spurious wake-ups and notices posted before the wait began.
    m_posted.wait(lock, [this] { return !m_notices.empty(); });
    Notice notice = m_notices.front();
    m_notices.pop_front();
    return notice;
}

std::optional<Notice> NoticeChannel::poll() {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_notices.empty()) {
        return std::nullopt;
    }
    Notice notice = m_notices.front();
    m_notices.pop_front();
    return notice;
}

size_t NoticeChannel::size() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_notices.size();
}

}  // namespace device
