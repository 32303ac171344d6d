// Devices opened with a thread's message queue as their target report there, as the handheld delivers
// a thread-callback device's notices: the message number, the device in wParam, the header in lParam.
#include <gtest/gtest.h>

#include "device/sound/notice_target.h"
#include "device/sound/wave_in.h"
#include "device/sound/wave_out.h"
#include "device/window/messages.h"
#include "tests/device/sound/sound_test_support.h"

namespace {

using device::Message;
using sound_test::Buffer;
using sound_test::pattern;

// The devices here post to the queue of the thread that runs the test. With the manual clock,
// whatever an advance causes is already in the queue when it returns, so the tests look without
// waiting and an empty queue is a definite answer.
class ThreadQueueNoticesTest : public sound_test::MemorySoundTest {
  protected:
    // The next message of this thread's queue, without waiting; WM_NULL when there is none.
    static Message next() {
        Message m;
        if (!device::peek_message(m, device::kNoWindow, 0, 0, device::PeekMode::Remove)) {
            m.message = device::WM_NULL;
        }
        return m;
    }
};

TEST_F(ThreadQueueNoticesTest, OutputNoticesArriveAsThreadMessages) {
    // The queue belongs to the calling thread, so this has to run on the same thread that later
    // calls next().
    const device::QueueId queue = device::current_queue();
    device::WaveOutId id = 0;
    ASSERT_EQ(device::wave_out_open(id, device::WaveFormat::pcm(1, 8000, 8),
                                    device::NoticeTarget::thread_queue(queue)),
              device::SoundResult::Ok);
    Message m = next();
    EXPECT_EQ(m.message, 0x03BBu);  // MM_WOM_OPEN
    EXPECT_EQ(m.wparam, id);
    EXPECT_FALSE(m.window);

    // 80 bytes at 8 per millisecond last 10 ms, well within the 20 ms the clock is moved below.
    Buffer buffer(pattern(80));
    device::wave_out_prepare_header(id, buffer.header);
    ASSERT_EQ(device::wave_out_write(id, buffer.header), device::SoundResult::Ok);
    device::Clock::advance(20);  // 160 frames' time: the buffer has played
    m = next();
    EXPECT_EQ(m.message, 0x03BDu);  // MM_WOM_DONE
    EXPECT_EQ(m.wparam, id);
    EXPECT_EQ(reinterpret_cast<device::WaveHeader*>(m.lparam), &buffer.header);
    // Turning the message back into a notice must give the same kind and header, so an owner can
    // handle both kinds of target with the same code.
    const device::Notice notice = device::notice_from_message(m);
    EXPECT_EQ(notice.kind, device::NoticeKind::OutputDone);
    EXPECT_EQ(notice.header, &buffer.header);

    device::wave_out_unprepare_header(id, buffer.header);
    ASSERT_EQ(device::wave_out_close(id), device::SoundResult::Ok);
    m = next();
    EXPECT_EQ(m.message, 0x03BCu);  // MM_WOM_CLOSE
    // An empty queue shows that the device posted just the open, done and close messages.
    EXPECT_EQ(next().message, device::WM_NULL);
}

TEST_F(ThreadQueueNoticesTest, InputNoticesAndTheOwnersWakeUpShareTheQueueInOrder) {
    const device::QueueId queue = device::current_queue();
    device::WaveInId id = 0;
    ASSERT_EQ(device::wave_in_open(id, device::WaveFormat::pcm(1, 8000, 8),
                                   device::NoticeTarget::thread_queue(queue)),
              device::SoundResult::Ok);
    // Posted after the open and before any data, so the wake-up has to come out between those two.
    // The value 42 must arrive unchanged as the notice's parameter.
    ASSERT_TRUE(device::post_wake(queue, 42));
    Buffer buffer(std::vector<uint8_t>(40));
    device::wave_in_prepare_header(id, buffer.header);
    device::wave_in_add_buffer(id, buffer.header);
    // The 40 bytes fill the buffer in 5 ms, so the 10 ms advance below completes it.
    m_backend->supply_capture(pattern(40));
    device::wave_in_start(id);
    device::Clock::advance(10);
    EXPECT_EQ(next().message, 0x03BEu);  // MM_WIM_OPEN
    const device::Notice wake = device::notice_from_message(next());
    EXPECT_EQ(wake.kind, device::NoticeKind::Wake);
    EXPECT_EQ(wake.param, 42u);
    const device::Notice data = device::notice_from_message(next());
    EXPECT_EQ(data.kind, device::NoticeKind::InputData);
    EXPECT_EQ(data.header, &buffer.header);
    EXPECT_EQ(data.header->bytes_recorded, 40u);
    // The one buffer has already been returned, so reset has nothing to hand back and the next
    // message is the close.
    device::wave_in_reset(id);
    device::wave_in_unprepare_header(id, buffer.header);
    ASSERT_EQ(device::wave_in_close(id), device::SoundResult::Ok);
    EXPECT_EQ(next().message, 0x03BFu);  // MM_WIM_CLOSE
    ASSERT_TRUE(device::post_quit(queue));
    Message quit;
    // As with the Windows call of this name, a result of 0 means the quit message was taken, which
    // is what ends a message loop.
    EXPECT_EQ(device::get_message(quit), 0);
}

}  // namespace
