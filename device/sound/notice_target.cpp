/*
 * Carries a notice either whole into a channel or squeezed into a thread message, and rebuilds it
 * on the receiving side. Posting and unpacking mirror each other, so a change to which field
 * travels in lParam for one kind has to be made in both.
 */
#include "device/sound/notice_target.h"

#include "device/window/messages.h"

namespace device {

void NoticeTarget::post(const Notice& notice) const {
    if (m_channel != nullptr) {
        m_channel->post(notice);
        return;
    }
    // A message has one slot for two fields: a set header wins and param is then not sent.
    post_thread_message(m_queue, static_cast<uint32_t>(notice.kind), notice.device,
                        notice.header != nullptr ? reinterpret_cast<LParam>(notice.header)
                                                 : static_cast<LParam>(notice.param));
}

Notice notice_from_message(const Message& message) {
    Notice notice;
    notice.kind = static_cast<NoticeKind>(message.message);
    switch (notice.kind) {
        case NoticeKind::OutputDone:
        case NoticeKind::InputData:
            notice.device = static_cast<uint32_t>(message.wparam);
            notice.header = reinterpret_cast<WaveHeader*>(message.lparam);
            break;
        case NoticeKind::OutputOpen:
        case NoticeKind::OutputClose:
        case NoticeKind::InputOpen:
        case NoticeKind::InputClose:
            notice.device = static_cast<uint32_t>(message.wparam);
            break;
        // Wake, Quit and unlisted numbers end here: the kind keeps the raw number and device stays
        // 0.
        default:
            notice.param = static_cast<uintptr_t>(message.lparam);
            break;
    }
    return notice;
}

bool post_wake(QueueId queue, uintptr_t param) {
    return post_thread_message(queue, WM_USER, 0, static_cast<LParam>(param));
}

bool post_quit(QueueId queue) {
    return post_thread_message(queue, WM_QUIT, 0, 0);
}

}  // namespace device
