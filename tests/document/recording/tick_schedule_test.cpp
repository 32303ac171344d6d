// The tick while recording (voice activation, the scheduled stop, a writer that fails) and the
// scheduled start with its registration, on the manual clock and a calendar that moves with it.
#include <gtest/gtest.h>

#include "audio/chains/record_chains.h"
#include "document/bookmarks/bookmark_list.h"
#include "document/helpers/file_names.h"
#include "foundation/path_macros.h"
#include "foundation/sleep.h"
#include "tests/document/recording_fixture.h"

namespace {

using testing_support::Bytes;
using testing_support::RecordingFixture;
using testing_support::tone_bytes;

constexpr int kRate = 22050;

SYSTEMTIME at(int hour, int minute, int second = 0) {
    SYSTEMTIME t{};
    t.year = 2026;
    t.month = 12;
    t.day = 26;
    t.hour = static_cast<uint16_t>(hour);
    t.minute = static_cast<uint16_t>(minute);
    t.second = static_cast<uint16_t>(second);
    return t;
}

class TickScheduleTest : public RecordingFixture {};

// 1 s of tone, 3 s of silence, 1 s of tone: one pause after two seconds of silence with one mark where
// the recording goes on, and the recording resumes at the tone.
TEST_F(TickScheduleTest, VoiceActivationPausesOnceWithOneMark) {
    UserSettings settings = document().settings();
    settings.codec = L"PCM";
    settings.samples = kRate;
    settings.vas_on = true;
    settings.vas = 0.3;
    document().set_settings(settings);
    document().record_level_meter().set_threshold(0.3);
    Bytes capture = tone_bytes(kRate, kRate, 0.8);
    const Bytes silence = tone_bytes(3 * kRate, kRate, 0.0);
    const Bytes tone = tone_bytes(kRate, kRate, 0.8);
    capture.insert(capture.end(), silence.begin(), silence.end());
    capture.insert(capture.end(), tone.begin(), tone.end());
    m_backend->supply_capture(capture);
    ASSERT_TRUE(document().record(m_home.wdocuments()));
    const std::wstring file = document().get_record_file();
    int pauses = 0;
    int resumes = 0;
    bool paused = false;
    double paused_at = 0.0;
    for (int ms = 0; ms < 6000; ms += kTickMs) {
        record_for(kTickMs);
        if (document().is_paused() != paused) {
            paused = !paused;
            (paused ? pauses : resumes) += 1;
            if (paused) {
                paused_at = document().time_meter().get_time();
            }
        }
    }
    document().stop(nullptr);
    EXPECT_EQ(pauses, 1);
    EXPECT_EQ(resumes, 1);
    const BookmarkList marks(bookmark_file_name(file));
    ASSERT_EQ(marks.mark_count(), 1);
    EXPECT_EQ(marks.mark(0).name, L"Bookmark");
    EXPECT_EQ(marks.mark(0).position, static_cast<int32_t>(std::lround(paused_at * kRate)) * 2);
    EXPECT_GT(paused_at, 3.0);  // a second of tone and two of silence
    EXPECT_LT(paused_at, 3.5);
}

TEST_F(TickScheduleTest, AFailingWriterStopsTheRecordingAtTheNextTick) {
    UserSettings settings = document().settings();
    settings.codec = L"PCM";
    document().set_settings(settings);
    ASSERT_TRUE(document().record(m_home.wdocuments()));
    // A record chain whose file cannot be written: its writer is not ok from the start.
    ASSERT_TRUE(document().record_to_chain(
        audio::create_record_chain(L"/nonexistent/x.wav", L"PCM", 1, 16, 22050, 0, false),
        L"/nonexistent/x.wav"));
    ASSERT_TRUE(document().is_recording());
    m_backend->supply_capture(tone_bytes(kRate, kRate, 0.5));
    record_for(1000);  // the writer fails with the first block the queue hands it
    for (int i = 0; i < 6000 && document().is_recording(); ++i) {
        liba::sleep(10);  // the queue's worker runs in real time (a minute's bound for a busy machine)
        document().on_timer();
    }
    EXPECT_FALSE(document().is_recording());
}

// A 10:00-10:30 entry: the system starts the program at 10:00, the recording stops at the first tick
// after 10:30, the entry is gone from the settings file and the 11:00 entry's start is registered.
TEST_F(TickScheduleTest, AScheduledRecordingRunsItsSpanAndTheNextStartIsRegistered) {
    device::set_local_time_start(at(9, 59, 30));
    UserSettings settings = document().settings();
    settings.codec = L"PCM";
    settings.record_folder = m_home.wdocuments();
    settings.schedule = {ScheduleEntry(DateTime(at(10, 0)), DateTime(at(10, 30))),
                         ScheduleEntry(DateTime(at(11, 0)), DateTime(at(11, 30)))};
    document().set_settings(settings);
    ASSERT_FALSE(m_run_at_time->calls.empty());
    ASSERT_TRUE(m_run_at_time->calls.back().when.has_value());
    EXPECT_EQ(DateTime(*m_run_at_time->calls.back().when), DateTime(at(10, 0)));
    EXPECT_EQ(m_run_at_time->calls.back().program, expanded_path(L"%app_full_name%"));

    device::Clock::advance(30 * 1000);  // 10:00:00
    const std::wstring file = document().on_scheduled_start();
    ASSERT_FALSE(file.empty());
    EXPECT_TRUE(document().is_recording());
    EXPECT_EQ(document().stop_time(), DateTime(at(10, 30)));
    EXPECT_EQ(DateTime(*m_run_at_time->calls.back().when), DateTime(at(11, 0)));
    UserSettings saved;
    saved.load(expanded_path(settings_file_path()));
    ASSERT_EQ(saved.schedule.size(), 1u);
    EXPECT_EQ(saved.schedule[0].begin, DateTime(at(11, 0)));

    // The start sound took a little device time; up to 0.1 s before 10:30.
    const uint64_t left_ms = (DateTime(at(10, 30)).value() - DateTime::now().value()) / 10000;
    device::Clock::advance(left_ms - 100);
    document().on_timer();
    EXPECT_TRUE(document().is_recording());
    device::Clock::advance(200);  // the first tick after 10:30
    document().on_timer();
    EXPECT_FALSE(document().is_recording());

    // An empty schedule clears the registration.
    settings = document().settings();
    settings.schedule.clear();
    document().set_settings(settings);
    EXPECT_FALSE(m_run_at_time->calls.back().when.has_value());
}

TEST_F(TickScheduleTest, AStartWithNothingDueOnlyRegistersTheNext) {
    device::set_local_time_start(at(10, 40));
    UserSettings settings = document().settings();
    settings.schedule = {ScheduleEntry(DateTime(at(11, 0)), DateTime(at(11, 30)))};
    document().set_settings(settings);
    EXPECT_EQ(document().on_scheduled_start(), L"");
    EXPECT_FALSE(document().is_recording());
    EXPECT_EQ(DateTime(*m_run_at_time->calls.back().when), DateTime(at(11, 0)));
}

}  // namespace
