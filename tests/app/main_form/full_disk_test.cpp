// A recording onto a volume that fills up: the main form shows the recording error once, the recording
// stops, its file is whole (every byte it holds is sound the header or the frames account for) and
// plays, and the file that was there before is as it was. On small tmpfs volumes in a private mount
// namespace; needs the right to mount (root, as in CI) and skips otherwise. And a disk that fills at
// the very stop.
#include <chrono>
#include <filesystem>
#include <thread>

#include "document/chains/create_play_chain.h"
#include "tests/app/main_form/box_answerer.h"
#include "tests/app/main_form/main_form_fixture.h"
#include "tests/audio/mp3enc/mp3_check.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/private_mounts.h"

namespace app_testing {
namespace {

using testing_support::Bytes;

class FullDiskTest : public MainFormTest {
  protected:
    void SetUp() override {
        const std::string reason = testing_support::private_mounts();
        if (!reason.empty()) {
            std::printf("skipping the full-disk cases: %s\n", reason.c_str());
            GTEST_SKIP() << reason;
        }
        MainFormTest::SetUp();
    }
    // As tick_until, but device time waits for the queue's writer thread after each tick: on a busy
    // machine it would otherwise run seconds ahead, and the stop would drain the queue under the wait
    // form, whose timer never fires on the test's clock.
    template <typename Done>
    void record_until(Done done, int device_ms) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        const auto writer_caught_up = [&] {
            return document().active_buffer().get_queued_bytes() < kQueueBehind ||
                   std::chrono::steady_clock::now() > deadline;
        };
        for (int elapsed = 0; !done() && std::chrono::steady_clock::now() < deadline; elapsed += kTickMs) {
            if (elapsed < device_ms) {
                run_ticks(kTickMs);
            } else {
                tick();
            }
            while (!writer_caught_up()) {
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
    static constexpr int kQueueBehind = 20000;  // bytes: well below what the wait form shows for
};

struct FullDiskCase {
    const wchar_t* codec;
    int rate;
    int bit_rate;
    const char* volume_size;
};

TEST_F(FullDiskTest, TheRecordingStopsWithOneErrorItsFileWholeAndTheOldFileKept) {
    const FullDiskCase cases[] = {
        {L"PCM", 22050, 344000, "512k"},  // about 11 s
        {L"mp3", 44100, 96000, "72k"},    // about 5 s
    };
    for (const FullDiskCase& c : cases) {
        SCOPED_TRACE(device::encode_file_name(c.codec));
        const std::string card = m_home.file(std::string("card-") + device::encode_file_name(c.codec));
        std::filesystem::create_directories(card);
        testing_support::SmallVolume volume(card, c.volume_size);
        ASSERT_EQ(volume.error(), "");
        const std::string extension = c.codec == std::wstring(L"mp3") ? ".mp3" : ".wav";
        const Bytes old_file(3000, 0x42);
        testing_support::write_file(card + "/1" + extension, old_file);
        use_format(c.codec, c.rate, c.bit_rate);
        UserSettings settings = document().settings();
        settings.default_folder = true;
        settings.record_folder = device::decode_file_name(card);
        document().set_settings(settings);
        m_backend->supply_capture(testing_support::tone_bytes(c.rate * 40, c.rate, 0.5));

        MainForm& f = form();
        BoxAnswerer answerer(f);
        f.on_command(L"Record");
        ASSERT_TRUE(document().is_recording());
        const std::string file = device::encode_file_name(document().get_record_file());
        EXPECT_EQ(file, card + "/2" + extension);
        // The queue's writer thread fills the volume on its own time.
        record_until([&] { return !document().is_recording() && !answerer.captions.empty(); }, 40000);
        run_ticks(1000);
        EXPECT_FALSE(document().is_recording());
        ASSERT_EQ(answerer.captions.size(), 1u) << "the error shows once";
        EXPECT_EQ(answerer.captions[0], m_properties->translate(L"on_recording_error_caption"));
        EXPECT_EQ(testing_support::read_file(card + "/1" + extension), old_file);

        const Bytes recorded = testing_support::read_file(file);
        ASSERT_GT(recorded.size(), 10000u);
        double seconds = 0;
        {
            auto chain = create_play_chain(device::decode_file_name(file), nullptr);
            ASSERT_TRUE(chain && chain->get_reader()->is_open());
            seconds = chain->get_reader()->get_length_seconds();
            EXPECT_GT(seconds, 1.0);
        }
        if (extension == ".wav") {
            // The header accounts for every byte: an outside reader that trusts it gets everything.
            const Bytes data = testing_support::find_chunk(recorded, "data");
            EXPECT_EQ(data.size() + 44, recorded.size());
            const testing_support::PythonWav wav = testing_support::python_read_wav(file);
            if (wav.ok) {
                EXPECT_EQ(static_cast<size_t>(wav.frames) * 2, data.size());
            }
        } else {
            // Whole frames from the first byte to the last, which both decoders take without error.
            const mp3check::Walk walk = mp3check::walk_frames(recorded);
            EXPECT_TRUE(walk.complete) << walk.error;
            for (const mp3check::Decoded& d :
                 {mp3check::decode_mad(recorded), mp3check::decode_mpg123(recorded)}) {
                if (d.available) {
                    EXPECT_EQ(d.errors, 0) << d.first_error;
                    EXPECT_NEAR(static_cast<double>(d.pcm.size()) / d.rate, seconds, 0.1);
                }
            }
        }
    }
}

// The disk fills just as the user stops: everything went well while recording, but the last write of
// the stop falls short. The recording has stopped already; the form still says so, once.
TEST_F(MainFormTest, AStopWhoseLastWriteFallsShortShowsTheErrorOnce) {
    use_format(L"mp3", 22050, 32000);
    m_backend->supply_capture(testing_support::tone_bytes(22050 * 10, 22050, 0.5));
    MainForm& f = form();
    BoxAnswerer answerer(f);
    f.on_command(L"Record");
    ASSERT_TRUE(document().is_recording());
    const std::string file = device::encode_file_name(document().get_record_file());
    run_ticks(2600);
    while (document().active_buffer().get_queued_blocks() != 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_TRUE(document().is_ok());
    {
        // The writer holds the last second's bytes; none of them fits any more.
        testing_support::FileSizeLimit full(std::filesystem::file_size(file));
        f.on_command(L"Stop");
    }
    EXPECT_FALSE(document().is_recording());
    EXPECT_TRUE(answerer.captions.empty());
    run_ticks(1000);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (answerer.captions.empty() && std::chrono::steady_clock::now() < deadline) {
        skinner::pump_messages();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    run_ticks(1000);
    ASSERT_EQ(answerer.captions.size(), 1u);
    EXPECT_EQ(answerer.captions[0], m_properties->translate(L"on_recording_error_caption"));
    // What reached the file stays, in whole frames.
    const mp3check::Walk walk = mp3check::walk_frames(testing_support::read_file(file));
    EXPECT_TRUE(walk.complete) << walk.error;
    EXPECT_GT(walk.frames.size(), 50u);
}

}  // namespace
}  // namespace app_testing
