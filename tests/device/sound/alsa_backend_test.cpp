// The ALSA backend end to end, with no sound card: ALSA's file plugin, from a configuration this test
// writes, stores what is played in a file and feeds capture from a file.
#include <gtest/gtest.h>

#include <deque>

#include <chrono>
#include <fstream>
#include <optional>
#include <thread>

#include "device/base/diagnostics.h"
#include "device/sound/alsa/alsa_sound_backend.h"
#include "device/sound/wave_in.h"
#include "device/sound/wave_out.h"
#include "tests/device/sound/sound_test_support.h"
#include "tests/support/temp_dir.h"

namespace {

using device::NoticeKind;
using device::SoundResult;
using sound_test::Buffer;
using sound_test::pattern;

// Polls about once a millisecond because ALSA's notices come from another thread in real time.
// After ten seconds without one it returns an empty optional, so a backend that never answers
// fails the test instead of hanging it.
std::optional<device::Notice> wait_notice(device::NoticeChannel& channel) {
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < give_up) {
        if (auto notice = channel.poll()) {
            return notice;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return std::nullopt;
}

// Reads the whole file as raw bytes. A file that cannot be opened gives an empty vector, which a
// size check by the caller then catches.
std::vector<uint8_t> read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Gives each test its own folder with an ALSA configuration and the raw files that configuration
// names. A test calls use() before it opens a device, to install a backend for one of the
// configured names or for one that is absent. The backend is global to the process, so TearDown
// takes it out again.
class AlsaBackendTest : public ::testing::Test {
  protected:
    void SetUp() override {
        m_config = m_dir.file("asound.conf");
        m_played = m_dir.file("played.raw");
        m_capture = m_dir.file("capture.raw");
        // The stream is local to SetUp, so the configuration is flushed and closed before a test
        // lets ALSA read it.
        std::ofstream conf(m_config);
        // The null slaves stand where a card would be. tlx_out stores what is played in m_played;
        // tlx_in takes its capture from m_capture and also needs an output file of its own,
        // echo.raw, which no test reads. tlx_silence_in is the bare null device, without the file
        // plugin around it.
        conf << "pcm.tlx_out {\n  type file\n  slave.pcm { type null }\n  file \"" << m_played
             << "\"\n  format \"raw\"\n}\n"
             << "pcm.tlx_in {\n  type file\n  slave.pcm { type null }\n  file \"" << m_dir.file("echo.raw")
             << "\"\n  infile \"" << m_capture << "\"\n  format \"raw\"\n}\n"
             << "pcm.tlx_silence_in {\n  type null\n}\n";
    }
    void TearDown() override { device::set_sound_backend(nullptr); }
    void use(const std::string& pcm) {
        device::set_sound_backend(std::make_shared<device::AlsaSoundBackend>(pcm, m_config));
    }

    testing_support::TempDir m_dir;
    std::string m_config, m_played, m_capture;
    device::NoticeChannel m_channel;
};

// Five buffers of 35280 bytes and one of 4000 make 180400 bytes. They must come back as six
// notices in the order written, and the file must begin with exactly those bytes.
TEST_F(AlsaBackendTest, PlaysTheQueuedBytesExactlyAndInOrder) {
    use("tlx_out");
    const device::WaveFormat format = device::WaveFormat::pcm(2, 44100, 16);
    device::WaveOutId id = 0;
    ASSERT_EQ(device::wave_out_open(id, format, m_channel), SoundResult::Ok);
    ASSERT_EQ(wait_notice(m_channel)->kind, NoticeKind::OutputOpen);
    // A deque leaves its elements where they are when it grows. The device holds pointers to the
    // queued headers, and a vector that reallocated would leave them dangling.
    std::deque<Buffer> buffers;
    std::vector<uint8_t> expected;
    for (int i = 0; i < 6; ++i) {
        // 200 ms each, the last one partly filled
        const size_t size = i == 5 ? 4000 : 35280;
        // Each pattern starts where the one before ended, so the buffers form one unbroken run:
        // the second starts at offset 35280, whose byte is 35280 mod 251 = 140. A lost, repeated
        // or swapped buffer breaks the run.
        buffers.emplace_back(pattern(size, expected.size()));
        expected.insert(expected.end(), buffers.back().data.begin(), buffers.back().data.end());
        device::wave_out_prepare_header(id, buffers.back().header);
        ASSERT_EQ(device::wave_out_write(id, buffers.back().header), SoundResult::Ok);
    }
    for (int i = 0; i < 6; ++i) {
        auto notice = wait_notice(m_channel);
        ASSERT_TRUE(notice);
        EXPECT_EQ(notice->kind, NoticeKind::OutputDone);
        // The notice carries the address of the header that was written, not a copy, so comparing
        // pointers tells which buffer came back.
        EXPECT_EQ(notice->header, &buffers[i].header);
    }
    ASSERT_EQ(device::wave_out_close(id), SoundResult::Ok);
    EXPECT_EQ(wait_notice(m_channel)->kind, NoticeKind::OutputClose);
    // The file is read only after the device has closed, when nothing more is being played into
    // it.
    const std::vector<uint8_t> played = read_file(m_played);
    // The file may be longer than what was queued, so only its beginning is compared. The size has
    // to be asserted first, since std::equal would otherwise read past the end of a short file.
    ASSERT_GE(played.size(), expected.size());
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), played.begin()));
}

TEST_F(AlsaBackendTest, CapturesTheSuppliedBytesExactly) {
    use("tlx_in");
    // This is 61000 bytes, 1000 more than the three buffers hold, so the input does not run out
    // just as the last buffer fills.
    const std::vector<uint8_t> source = pattern(3 * 20000 + 1000);
    {
        // The inner block closes the stream, so that all the bytes are in the file before the
        // device opens it.
        std::ofstream out(m_capture, std::ios::binary);
        out.write(reinterpret_cast<const char*>(source.data()), static_cast<std::streamsize>(source.size()));
    }
    device::WaveInId id = 0;
    ASSERT_EQ(device::wave_in_open(id, device::WaveFormat::pcm(2, 8000, 16), m_channel), SoundResult::Ok);
    ASSERT_EQ(wait_notice(m_channel)->kind, NoticeKind::InputOpen);
    std::deque<Buffer> buffers;
    for (int i = 0; i < 3; ++i) {
        // At 8000 Hz, 16-bit stereo, a second is 32000 bytes, so each buffer holds 625 ms of
        // sound.
        buffers.emplace_back(std::vector<uint8_t>(20000));
        device::wave_in_prepare_header(id, buffers.back().header);
        device::wave_in_add_buffer(id, buffers.back().header);
    }
    ASSERT_EQ(device::wave_in_start(id), SoundResult::Ok);
    std::vector<uint8_t> captured;
    for (int i = 0; i < 3; ++i) {
        auto notice = wait_notice(m_channel);
        ASSERT_TRUE(notice);
        ASSERT_EQ(notice->kind, NoticeKind::InputData);
        EXPECT_EQ(notice->header, &buffers[i].header);
        // Only the recorded part is taken. A buffer returned short would shift or shorten the
        // joined bytes and fail the comparison at the end.
        captured.insert(captured.end(), notice->header->data,
                        notice->header->data + notice->header->bytes_recorded);
    }
    // Capture is still started although all three buffers are back, so reset ends it before the
    // close.
    device::wave_in_reset(id);
    ASSERT_EQ(device::wave_in_close(id), SoundResult::Ok);
    EXPECT_EQ(captured, std::vector<uint8_t>(source.begin(), source.begin() + 60000));
}

// A device whose reads never wait (unlike the file plugin's) is read straight into the queued buffers,
// with no chunk between: the null device writes nothing into what it is given, so each buffer comes back
// full and still holding the bytes it held (through a chunk it would hold the chunk's zeros).
TEST_F(AlsaBackendTest, ReadsStraightIntoTheQueuedBuffersWhereReadsDoNotWait) {
    use("tlx_silence_in");
    device::WaveInId id = 0;
    ASSERT_EQ(device::wave_in_open(id, device::WaveFormat::pcm(2, 8000, 16), m_channel), SoundResult::Ok);
    ASSERT_EQ(wait_notice(m_channel)->kind, NoticeKind::InputOpen);
    std::deque<Buffer> buffers;
    for (int i = 0; i < 3; ++i) {
        // The three buffers start with the bytes 1, 2 and 3, so their contents differ. The check
        // below therefore also shows a buffer that received another one's bytes.
        buffers.emplace_back(pattern(20000, 1 + static_cast<size_t>(i)));
        device::wave_in_prepare_header(id, buffers.back().header);
        device::wave_in_add_buffer(id, buffers.back().header);
    }
    ASSERT_EQ(device::wave_in_start(id), SoundResult::Ok);
    for (int i = 0; i < 3; ++i) {
        auto notice = wait_notice(m_channel);
        ASSERT_TRUE(notice);
        ASSERT_EQ(notice->kind, NoticeKind::InputData);
        ASSERT_EQ(notice->header, &buffers[static_cast<size_t>(i)].header);
        EXPECT_EQ(notice->header->bytes_recorded, 20000u);
        EXPECT_EQ(buffers[static_cast<size_t>(i)].data, pattern(20000, 1 + static_cast<size_t>(i))) << i;
    }
    device::wave_in_reset(id);
    ASSERT_EQ(device::wave_in_close(id), SoundResult::Ok);
}

// Reset hands every buffer back before it returns, whatever ALSA's thread is doing at that moment.
TEST_F(AlsaBackendTest, ResetHandsEveryBufferBackAtOnce) {
    use("tlx_out");
    device::WaveOutId id = 0;
    ASSERT_EQ(device::wave_out_open(id, device::WaveFormat::pcm(2, 48000, 16), m_channel), SoundResult::Ok);
    ASSERT_EQ(wait_notice(m_channel)->kind, NoticeKind::OutputOpen);
    std::deque<Buffer> buffers;
    for (int i = 0; i < 6; ++i) {
        // At 48000 Hz, 16-bit stereo, a second is 192000 bytes, so each buffer lasts 200 ms and
        // the six together 1.2 seconds. Reset comes while sound is still queued.
        buffers.emplace_back(pattern(38400));
        device::wave_out_prepare_header(id, buffers.back().header);
        ASSERT_EQ(device::wave_out_write(id, buffers.back().header), SoundResult::Ok);
    }
    ASSERT_EQ(device::wave_out_reset(id), SoundResult::Ok);
    // The count is taken without waiting, so a notice posted after reset returned would be missed
    // and fail here. The open notice was already consumed, which leaves exactly one for each
    // buffer, and the loop below can poll without checking for an empty result.
    ASSERT_EQ(m_channel.size(), 6u);
    for (int i = 0; i < 6; ++i) {
        const device::Notice notice = *m_channel.poll();
        EXPECT_EQ(notice.kind, NoticeKind::OutputDone);
        EXPECT_EQ(notice.header, &buffers[static_cast<size_t>(i)].header);
    }
    EXPECT_EQ(device::wave_out_close(id), SoundResult::Ok);
}

TEST_F(AlsaBackendTest, AnUnknownDeviceDoesNotOpen) {
    // SetUp's configuration has no entry of this name, so the open must fail, and the id must be 0
    // afterwards.
    use("tlx_nothing_here");
    device::WaveOutId id = 0;
    EXPECT_NE(device::wave_out_open(id, device::WaveFormat::pcm(1, 8000, 8), m_channel), SoundResult::Ok);
    EXPECT_EQ(id, 0u);
}

}  // namespace

// What ALSA said goes to the device diagnostics, and so to the program's log once it is plugged in.
TEST_F(AlsaBackendTest, AnUnknownDeviceIsToldToTheDiagnostics) {
    use("tlx_nothing_here");
    std::vector<std::wstring> lines;
    // The sink refers to the vector declared above it and is destroyed first, so it never writes
    // to a vector that is gone. Each line is copied into a string because the view need not
    // outlive the call.
    const device::ScopedDiagnosticSink sink([&](std::wstring_view line) { lines.emplace_back(line); });
    device::WaveOutId id = 0;
    EXPECT_NE(device::wave_out_open(id, device::WaveFormat::pcm(1, 8000, 8), m_channel), SoundResult::Ok);
    // One failed open gives one line, not one for each step that went wrong.
    ASSERT_EQ(lines.size(), 1u);
    // Finding the prefix at position 0 means the line starts with it. The text after the colon is
    // the reason, which the test leaves open.
    EXPECT_EQ(lines[0].rfind(L"sound: cannot open ALSA device tlx_nothing_here: ", 0), 0u)
        << lines[0].c_str();
}
