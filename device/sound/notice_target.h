#pragma once
// Where a waveform device sends its notices: a thread's message queue, as the handheld delivers them to
// the thread that opened the device (number, device id as wParam, header as lParam), or a NoticeChannel
// (the device layer's own tests and tools read those). A small value; the queue or channel must outlive
// the device.
#include <cstdint>

#include "device/sound/notice_channel.h"
#include "device/sound/sound_notice.h"
#include "device/window/message.h"
#include "device/window/message_queue.h"

namespace device {

class NoticeTarget {
  public:
    // Implicit, so that a channel can be handed to open as it is.
    NoticeTarget(NoticeChannel& channel) : m_channel(&channel) {}  // NOLINT(google-explicit-constructor)
    static NoticeTarget thread_queue(QueueId queue) { return NoticeTarget(queue); }

    // Never blocks and never waits for the receiving thread.
    void post(const Notice& notice) const;

  private:
    explicit NoticeTarget(QueueId queue) : m_queue(queue) {}

    NoticeChannel* m_channel = nullptr;
    QueueId m_queue = 0;
};

// A device notice (or an owner's wake-up) taken from a thread's message queue.
Notice notice_from_message(const Message& message);
// The owner's wake-up (WM_USER) into a thread's queue; `param` travels as lParam.
bool post_wake(QueueId queue, uintptr_t param = 0);
// Asks the thread to leave its message loop (WM_QUIT).
bool post_quit(QueueId queue);

}  // namespace device
