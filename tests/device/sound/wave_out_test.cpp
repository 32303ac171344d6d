/*
 * Tests playback against the memory backend, which records the bytes it plays while the test moves
 * time by hand. Headers are prepared, written and, once the clock has passed their length,
 * returned through the channel, where done() collects them. A header is marked queued from a
 * successful write until it is handed back, and then done. Close is refused while buffers are
 * queued, so a test lets them finish, resets the device or loses it first.
 */
#include "device/sound/wave_out.h"

#include <gtest/gtest.h>

#include <deque>

#include "tests/device/sound/sound_test_support.h"

namespace {

using device::Clock;
using device::NoticeKind;
using device::SoundResult;
using sound_test::Buffer;
using sound_test::pattern;

// 8000 Hz, 8-bit mono: one byte per frame, so 1 ms plays 8 bytes.
const device::WaveFormat kMono8 = device::WaveFormat::pcm(1, 8000, 8);

class WaveOutTest : public sound_test::MemorySoundTest {
  protected:
    // Takes the open notice off the channel and checks that it names the new device, so that
    // done() later meets only returned buffers.
    device::WaveOutId open(const device::WaveFormat& format = kMono8) {
        device::WaveOutId id = 0;
        EXPECT_EQ(device::wave_out_open(id, format, m_channel), SoundResult::Ok);
        auto notice = m_channel.poll();
        EXPECT_TRUE(notice && notice->kind == NoticeKind::OutputOpen && notice->device == id);
        return id;
    }
    // Prepares on each call, so a test that needs to see a bare write succeed or fail calls
    // wave_out_write itself.
    void write(device::WaveOutId id, Buffer& buffer) {
        ASSERT_EQ(device::wave_out_prepare_header(id, buffer.header), SoundResult::Ok);
        ASSERT_EQ(device::wave_out_write(id, buffer.header), SoundResult::Ok);
    }
    // The headers handed back so far, in order.
    std::vector<device::WaveHeader*> done() {
        std::vector<device::WaveHeader*> headers;
        // Empties the channel, so each call returns only the headers handed back since the last
        // one.
        while (auto notice = m_channel.poll()) {
            EXPECT_EQ(notice->kind, NoticeKind::OutputDone);
            headers.push_back(notice->header);
        }
        return headers;
    }
};

TEST_F(WaveOutTest, BuffersPlayInOrderAndComeBackDone) {
    const device::WaveOutId id = open();
    // The three patterns join into one run, offsets 0, 800 and 1200, so the played bytes can be
    // compared with a single pattern of 2000.
    Buffer a(pattern(800, 0)), b(pattern(400, 800)), c(pattern(800, 1200));
    write(id, a);
    write(id, b);
    write(id, c);
    EXPECT_EQ(a.header.flags & (device::kHeaderInQueue | device::kHeaderDone), device::kHeaderInQueue);

    Clock::advance(99);  // 792 bytes: nothing finished yet
    EXPECT_TRUE(done().empty());
    Clock::advance(51);  // 1200 bytes: a and b (the partly filled one plays its length)
    EXPECT_EQ(done(), (std::vector<device::WaveHeader*>{&a.header, &b.header}));
    EXPECT_EQ(a.header.flags & (device::kHeaderInQueue | device::kHeaderDone), device::kHeaderDone);
    Clock::advance(500);  // c, then the device runs dry
    // 500 ms would play 4000 bytes, but only the 800 of c were left. The comparison below shows
    // that nothing is recorded for the time the device had no sound.
    EXPECT_EQ(done(), (std::vector<device::WaveHeader*>{&c.header}));
    EXPECT_EQ(m_backend->played(), pattern(2000));

    // DONE stays until the header is written again; unprepare keeps it.
    EXPECT_EQ(device::wave_out_unprepare_header(id, a.header), SoundResult::Ok);
    EXPECT_EQ(a.header.flags.load(), device::kHeaderDone);
    // Unprepare leaves DONE set but makes the header unfit for writing until it is prepared again.
    EXPECT_EQ(device::wave_out_write(id, a.header), SoundResult::Unprepared);
    EXPECT_EQ(device::wave_out_close(id), SoundResult::Ok);
    auto closed = m_channel.poll();
    ASSERT_TRUE(closed);
    EXPECT_EQ(closed->kind, NoticeKind::OutputClose);
    // After the close the id is no longer known, and that is reported before the unprepared header
    // is.
    EXPECT_EQ(device::wave_out_write(id, a.header), SoundResult::InvalidHandle);
}

TEST_F(WaveOutTest, ResetHandsBackEveryQueuedBufferBeforeReturning) {
    const device::WaveOutId id = open();
    Buffer a(pattern(800)), b(pattern(800)), c(pattern(800));
    write(id, a);
    write(id, b);
    write(id, c);
    // 50 ms play 400 bytes, half of a, so reset meets one buffer in the middle and two untouched.
    Clock::advance(50);
    EXPECT_EQ(device::wave_out_close(id), SoundResult::StillPlaying);
    EXPECT_EQ(device::wave_out_reset(id), SoundResult::Ok);
    // The clock has not moved since the reset, so these notices were posted by the call itself.
    // They keep the order of writing, and the refused close added none of its own.
    EXPECT_EQ(done(), (std::vector<device::WaveHeader*>{&a.header, &b.header, &c.header}));
    for (Buffer* buffer : {&a, &b, &c}) {
        EXPECT_EQ(buffer->header.flags & device::kHeaderInQueue, 0u);
        EXPECT_NE(buffer->header.flags & device::kHeaderDone, 0u);
    }
    Clock::advance(1000);
    EXPECT_EQ(m_backend->played_size(), 400u);  // nothing after the reset
    EXPECT_EQ(device::wave_out_close(id), SoundResult::Ok);
}

TEST_F(WaveOutTest, PauseHoldsTheSoundAtItsPlace) {
    const device::WaveOutId id = open();
    Buffer a(pattern(800));
    write(id, a);
    Clock::advance(25);
    EXPECT_EQ(device::wave_out_pause(id), SoundResult::Ok);
    Clock::advance(1000);
    // 25 ms played 200 bytes before the pause, and the second that passed since added nothing.
    EXPECT_EQ(m_backend->played_size(), 200u);
    EXPECT_TRUE(done().empty());
    EXPECT_EQ(device::wave_out_restart(id), SoundResult::Ok);
    // The remaining 600 bytes take exactly 75 ms, so the buffer finishes only if playback resumed
    // at byte 200.
    Clock::advance(75);
    EXPECT_EQ(done(), (std::vector<device::WaveHeader*>{&a.header}));
    EXPECT_EQ(m_backend->played(), pattern(800));
    EXPECT_EQ(device::wave_out_close(id), SoundResult::Ok);
}

TEST_F(WaveOutTest, VolumeIsAppliedPerChannelInSoftware) {
    struct Case {
        uint32_t volume;
        int16_t left_in, right_in, left_out, right_out;
    };
    // Each side of the volume scales its own channel, the first argument being the left. 0x8000
    // halves 1000 to 500, 0x4000 quarters -32768 to -8192, and 0xFFFF leaves 32767 as it was.
    const Case cases[] = {
        {device::kFullVolume, 1000, -1000, 1000, -1000},
        {device::pack_volume(0x8000, 0x8000), 1000, -1000, 500, -500},
        {device::pack_volume(0xFFFF, 0), 32767, 32767, 32767, 0},
        {device::pack_volume(0, 0x4000), -32768, -32768, 0, -8192},
    };
    const device::WaveOutId id = open(device::WaveFormat::pcm(2, 8000, 16));
    // The buffers stay until the end of the test, and a deque keeps their headers in place as it
    // grows.
    std::deque<Buffer> buffers;
    for (const Case& c : cases) {
        device::wave_out_set_volume(id, c.volume);
        uint32_t read_back = 0;
        device::wave_out_get_volume(id, read_back);
        EXPECT_EQ(read_back, c.volume);
        std::vector<uint8_t> frame(4);
        for (int i = 0; i < 2; ++i) {
            // The samples are stored low byte first. As unsigned, -1000 is 0xFC18, which gives the
            // bytes 0x18 and 0xFC.
            const uint16_t v = static_cast<uint16_t>(i == 0 ? c.left_in : c.right_in);
            frame[2 * i] = v & 0xFF;
            frame[2 * i + 1] = v >> 8;
        }
        buffers.emplace_back(frame);
        write(id, buffers.back());
        // Taken before the clock moves, so it is the position where this case's frame will land
        // among the played bytes.
        const size_t before = m_backend->played_size();
        // One millisecond has room for 8 frames, but just one is queued, so the record grows by 4
        // bytes.
        Clock::advance(1);
        const std::vector<uint8_t> played = m_backend->played();
        ASSERT_EQ(played.size(), before + 4);
        // Joins two bytes and narrows them to 16 bits, which brings the sign back: 0xFE0C becomes
        // -500.
        auto sample = [&](size_t at) { return static_cast<int16_t>(played[at] | (played[at + 1] << 8)); };
        EXPECT_EQ(sample(before), c.left_out) << std::hex << c.volume;
        EXPECT_EQ(sample(before + 2), c.right_out) << std::hex << c.volume;
    }
    device::wave_out_reset(id);
    EXPECT_EQ(device::wave_out_close(id), SoundResult::Ok);
}

TEST_F(WaveOutTest, InjectedFaults) {
    m_backend->set_refuse_open(true);
    // Starts from a value other than 0 to show that a failed open sets the id to 0 and does not
    // merely leave it alone.
    device::WaveOutId id = 7;
    EXPECT_NE(device::wave_out_open(id, kMono8, m_channel), SoundResult::Ok);
    EXPECT_EQ(id, 0u);
    // A failed open posts no notice, so an owner has to go by the result.
    EXPECT_EQ(m_channel.size(), 0u);
    m_backend->set_refuse_open(false);

    id = open();
    Buffer a(pattern(800)), b(pattern(800));
    m_backend->refuse_next_buffers(1);
    ASSERT_EQ(device::wave_out_prepare_header(id, a.header), SoundResult::Ok);
    EXPECT_EQ(device::wave_out_write(id, a.header), SoundResult::NoMemory);
    EXPECT_EQ(a.header.flags & device::kHeaderInQueue, 0u);
    // The refused write left the header prepared and out of the queue, so the same write can be
    // repeated without preparing again.
    EXPECT_EQ(device::wave_out_write(id, a.header), SoundResult::Ok);
    write(id, b);

    m_backend->lose_devices();
    // A lost device hands back what it had queued, in order, although no time has passed and
    // nothing was played.
    EXPECT_EQ(done(), (std::vector<device::WaveHeader*>{&a.header, &b.header}));
    EXPECT_EQ(device::wave_out_write(id, a.header), SoundResult::NoDriver);
    EXPECT_EQ(device::wave_out_close(id), SoundResult::Ok);
}

TEST_F(WaveOutTest, RejectsFormatsItCannotPlay) {
    device::WaveOutId id = 0;
    // Each call breaks one thing in an otherwise usable format: three channels, 12 bits a sample,
    // and a rate of zero.
    EXPECT_EQ(device::wave_out_open(id, device::WaveFormat::pcm(3, 8000, 16), m_channel),
              SoundResult::BadFormat);
    EXPECT_EQ(device::wave_out_open(id, device::WaveFormat::pcm(1, 8000, 12), m_channel),
              SoundResult::BadFormat);
    EXPECT_EQ(device::wave_out_open(id, device::WaveFormat::pcm(1, 0, 8), m_channel), SoundResult::BadFormat);
}

}  // namespace
