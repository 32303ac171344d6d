// The document on the in-memory devices: how it wires the graph, what it answers when idle, the single
// instance, the settings it keeps and writes, and the merging of change notices.
#include <gtest/gtest.h>

#include <filesystem>

#include "audio/pipeline/connect.h"
#include "document/document.h"
#include "foundation/registry.h"
#include "tests/document/document_fixture.h"

namespace {

using testing_support::DocumentFixture;
using testing_support::find_tool;
using testing_support::run_tool;

// The document is built by the first document() call, so a settings file, a registry value or a
// sound file prepared before that call is already in place when the constructor runs.
class DocumentCoreTest : public DocumentFixture {};

// The consumers met walking from a provider along the links, as raw addresses.
std::vector<const void*> walk(audio::Provider<audio::PCMData>* from, int steps) {
    std::vector<const void*> met;
    audio::Provider<audio::PCMData>* port = from;
    for (int i = 0; i < steps && port != nullptr; ++i) {
        // The link is recorded before it is tested, so a provider with nothing behind it adds a
        // null entry to the result.
        audio::Consumer<audio::PCMData>* next = port->linked_consumer();
        met.push_back(next);
        // This casts across from one base to the other. A consumer that is not also a provider
        // gives null, which ends the walk with that consumer as the last entry.
        port = dynamic_cast<audio::Provider<audio::PCMData>*>(next);
    }
    return met;
}

TEST_F(DocumentCoreTest, LinksThePlaybackAndRecordingPathsInOrder) {
    Document& doc = document();
    // Each stage is cast to its consumer base first because that base can lie at another address
    // than the whole object. Without the cast the raw pointers would differ from those walk()
    // collects.
    const std::vector<const void*> playback = {
        static_cast<audio::Consumer<audio::PCMData>*>(&doc.fast_play()),
        static_cast<audio::Consumer<audio::PCMData>*>(&doc.stretch_filter()),
        static_cast<audio::Consumer<audio::PCMData>*>(&doc.level_filter()),
        static_cast<audio::Consumer<audio::PCMData>*>(&doc.level_meter()),
        static_cast<audio::Consumer<audio::PCMData>*>(&doc.player())};
    // Six steps are allowed for five stages, so the comparison also shows that the path ends at
    // the player: a provider there would add a sixth entry, if only a null one.
    EXPECT_EQ(walk(&doc.null_processor(), 6), playback);  // no band active: straight to fast play
    const std::vector<const void*> recording = {
        static_cast<audio::Consumer<audio::PCMData>*>(&doc.record_level_control()),
        static_cast<audio::Consumer<audio::PCMData>*>(&doc.record_level_meter()),
        static_cast<audio::Consumer<audio::PCMData>*>(&doc.time_meter()),
        static_cast<audio::Consumer<audio::PCMData>*>(&doc.active_buffer())};
    EXPECT_EQ(walk(&doc.muter(), 4), recording);

    // Bands 1 and 3 on: they go in front of fast play in their order; switching 1 off takes it out.
    UserSettings s = doc.settings();
    // The indexes count from zero, so bands 1 and 3 are entries 0 and 2. The change is made on a
    // copy and has to be handed back with set_settings before apply_equalizers can act on it.
    s.equalizer[0].active = true;
    s.equalizer[2].active = true;
    doc.set_settings(s);
    doc.apply_equalizers();
    std::vector<const void*> with_bands = {static_cast<audio::Consumer<audio::PCMData>*>(&doc.equalizer(0)),
                                           static_cast<audio::Consumer<audio::PCMData>*>(&doc.equalizer(2))};
    with_bands.insert(with_bands.end(), playback.begin(), playback.end());
    // Two bands and five playback stages make seven entries. The eighth step again checks that
    // nothing follows the player.
    EXPECT_EQ(walk(&doc.null_processor(), 8), with_bands);
    s.equalizer[0].active = false;
    doc.set_settings(s);
    doc.apply_equalizers();
    EXPECT_EQ(walk(&doc.null_processor(), 2)[0],
              static_cast<const void*>(static_cast<audio::Consumer<audio::PCMData>*>(&doc.equalizer(2))));
    // A band that is taken out must drop its own link too, not just be bypassed, or it would still
    // point into the live path.
    EXPECT_EQ(doc.equalizer(0).linked_consumer(), nullptr);
}

TEST_F(DocumentCoreTest, AnswersTheQueriesWhenIdle) {
    Document& doc = document();
    EXPECT_EQ(Document::instance(), &doc);
    EXPECT_FALSE(doc.is_playing());
    EXPECT_FALSE(doc.is_recording());
    // Both answers are false only because nothing has enabled them yet; the end of the test turns
    // them true with no file open.
    EXPECT_FALSE(doc.can_play());
    EXPECT_FALSE(doc.can_record());
    EXPECT_TRUE(doc.is_ok());
    EXPECT_EQ(doc.get_current_file(), L"");
    EXPECT_EQ(doc.get_title(), L"");
    EXPECT_EQ(doc.get_format_name(), L"mp3");  // the setting "Codec"
    EXPECT_EQ(doc.get_sample_rate(), 0);
    EXPECT_EQ(doc.get_bits_per_sample(), 0);
    EXPECT_FALSE(doc.is_stereo());
    EXPECT_EQ(doc.get_bit_rate_kbps(), 0);
    EXPECT_EQ(doc.get_sample_rate_text(), L"");
    EXPECT_EQ(doc.get_bits_text(), L"");
    EXPECT_EQ(doc.get_bit_rate_text(), L"");
    EXPECT_EQ(doc.get_position_seconds(), 0.0);
    EXPECT_EQ(doc.get_length(), 0);
    EXPECT_EQ(doc.get_position(), 0);
    EXPECT_EQ(doc.get_progress(), 0.0);
    EXPECT_EQ(doc.get_remaining_seconds(), 0.0);
    EXPECT_EQ(doc.get_input_meter(), 0.0);
    EXPECT_EQ(doc.get_output_meter(), 0.0);
    EXPECT_EQ(doc.get_vas_meter(), 0.0);
    EXPECT_FALSE(doc.is_paused());
    // With nothing open, each of these calls reports false instead of failing, so a caller may
    // issue them in any state.
    EXPECT_FALSE(doc.pause());
    EXPECT_FALSE(doc.resume());
    EXPECT_FALSE(doc.seek_by(5.0));
    EXPECT_FALSE(doc.reload_bookmarks());
    EXPECT_FALSE(doc.stop());
    doc.set_play_enabled(true);
    doc.set_record_enabled(true);
    EXPECT_TRUE(doc.can_play());
    EXPECT_TRUE(doc.can_record());
    EXPECT_TRUE(doc.is_input_active());
}

TEST_F(DocumentCoreTest, AnItemThatFailsToOpenKeepsItsPathAndIsNotOkUntilStopped) {
    Document& doc = document();
    doc.set_playlist(L"", items({wpath("missing.wav")}), 0, false);
    // A failed open is reported twice: by the return value, and by is_ok, which stays false until
    // stop() clears it together with the path.
    EXPECT_FALSE(doc.play_item(0));
    EXPECT_EQ(doc.get_current_file(), wpath("missing.wav"));
    EXPECT_FALSE(doc.is_ok());
    // The title stays empty although the path is known, so a caller that wants to name the failed
    // item has to use get_current_file.
    EXPECT_EQ(doc.get_title(), L"");
    doc.stop();
    EXPECT_TRUE(doc.is_ok());
    EXPECT_EQ(doc.get_current_file(), L"");
}

TEST_F(DocumentCoreTest, TheShuffleModeOrdersTheListInPermutationsFromTheChosenItem) {
    Document& doc = document();
    doc.set_play_mode(PlaylistShuffle);
    // The chosen item is index 2, which the shuffled order has to bring to its front.
    doc.set_playlist(L"", items({L"a", L"b", L"c", L"d"}), 2, false);
    const PlayOrder& order = doc.play_order();
    // Five blocks of four items make 20 entries. This is an ASSERT because the loop below reads up
    // to entry 19 and would run past a shorter order.
    ASSERT_EQ(order.order_length, 20);
    EXPECT_EQ(order.order[0], 2);
    for (int k = 0; k < 5; ++k) {
        // Block k covers entries 4k to 4k + 3, for example 8 to 11 for k = 2. Sorting removes the
        // random order, so what remains shows whether each item occurs exactly once.
        std::vector<int32_t> block(order.order.begin() + 4 * k, order.order.begin() + 4 * k + 4);
        std::sort(block.begin(), block.end());
        EXPECT_EQ(block, (std::vector<int32_t>{0, 1, 2, 3})) << "block " << k;
    }
    // Changing the mode keeps the chosen item first; playing with no index takes the next entry.
    doc.set_play_mode(PlaylistOnce);
    // The once mode lists the items in their own order, so the chosen item moves from position 0
    // of the shuffled order to position 2.
    EXPECT_EQ(doc.play_order().current, 2);
    EXPECT_EQ(doc.get_play_mode(), PlaylistOnce);
}

TEST_F(DocumentCoreTest, PlayingA44kFileShowsItsFormat) {
    // 44100 frames at 44100 Hz last exactly one second, which the time check at the end relies on.
    write_pcm_wav("tone.wav", 44100, 2, 44100);
    Document& doc = document();
    doc.set_playlist(L"", items({wpath("tone.wav")}), 0, false);
    ASSERT_TRUE(doc.play_item(0));
    // The text shows whole kilohertz, so 44100 Hz drops its last 100.
    EXPECT_EQ(doc.get_sample_rate_text(), L"44kHz");
    EXPECT_EQ(doc.get_bits_text(), L"16bit");
    // 44100 frames of 2 channels with 16 bits each are 1,411,200 bits per second, shown as 1411
    // with the rest dropped.
    EXPECT_EQ(doc.get_bit_rate_text(), L"1411kbps");
    EXPECT_TRUE(doc.is_stereo());
    EXPECT_EQ(doc.get_format_name(), L"PCM");
    EXPECT_EQ(doc.get_title(), L"tone.wav");
    // The length is counted in bytes, not frames: 2 channels of 2 bytes make 4 bytes a frame,
    // 176400 in all.
    EXPECT_EQ(doc.get_length(), 44100 * 4);
    doc.player().sync();
    // The sum is checked because the two values must share out the full second wherever the
    // position stands. The tolerance only allows for floating-point rounding.
    EXPECT_NEAR(doc.get_remaining_seconds() + doc.get_position_seconds(), 1.0, 1e-9);
}

TEST_F(DocumentCoreTest, WritesTheSettingsFileWhenDestroyed) {
    const std::string settings = path("Tamberlivoxen.xml");
    ASSERT_FALSE(std::filesystem::exists(settings));
    document().set_volume(0.25);
    // Destroying the document is what this test waits for. It also makes room for the next one,
    // since two documents may not exist at once.
    m_document.reset();
    ASSERT_TRUE(std::filesystem::exists(settings));
    // xmllint is optional on the machine. Without it the check of the text in the file is skipped,
    // and the reload below still covers the value.
    if (!find_tool("xmllint").empty()) {
        const auto r = run_tool({"xmllint", "--xpath", "string(/Settings/Play/@Volume)", settings});
        EXPECT_EQ(r.exit_code, 0);
        // The volume is written with six decimals, and the line break comes from xmllint, not from
        // the file.
        EXPECT_EQ(r.output, "0.250000\n");
    }
    // The next document starts from what was saved.
    EXPECT_DOUBLE_EQ(document().get_volume(), 0.25);
}

// A settings file that does not read is kept aside before anything saves, and the document tells what
// happened; one it could not move aside is never saved over, not even at the end.
TEST_F(DocumentCoreTest, KeepsAnUnreadableSettingsFileAsideAndNeverSavesOverOneLeftInPlace) {
    const std::string settings = path("Tamberlivoxen.xml");
    // The tag is never closed, so the text is not well-formed XML. It has to be written before the
    // next line, whose document() call constructs the document and reads the file.
    testing_support::TestHome::write(settings, "<Settings><Record Prefix=\"Memo\"");
    document().set_volume(0.25);
    EXPECT_EQ(document().settings_file_reading().outcome, SettingsFileReading::Outcome::KeptAside);
    EXPECT_EQ(document().settings_file_reading().unreadable_file, wpath("Tamberlivoxen.xml.unreadable"));
    m_document.reset();
    // The file set aside must hold the broken text byte for byte, so that its owner can still
    // recover something from it.
    EXPECT_EQ(testing_support::TestHome::read(path("Tamberlivoxen.xml.unreadable")),
              "<Settings><Record Prefix=\"Memo\"");
    EXPECT_DOUBLE_EQ(document().get_volume(), 0.25) << "the run's own settings were saved";
    EXPECT_EQ(document().settings_file_reading().outcome, SettingsFileReading::Outcome::Read);
    m_document.reset();

    // The plain .unreadable name is still taken from the first half of the test. With 2 to 100
    // filled as well, no name is left to move the bad file to.
    for (int n = 2; n <= 100; ++n) {
        testing_support::TestHome::write(path("Tamberlivoxen.xml.unreadable-" + std::to_string(n)), "");
    }
    testing_support::TestHome::write(settings, "not xml");
    // The changed volume gives the document something to save, so the untouched file at the end
    // shows that saving was held back.
    document().set_volume(0.5);
    EXPECT_EQ(document().settings_file_reading().outcome, SettingsFileReading::Outcome::LeftInPlace);
    m_document.reset();
    EXPECT_EQ(testing_support::TestHome::read(settings), "not xml");
}

TEST_F(DocumentCoreTest, SetSpeedFollowsThePitchLockTable) {
    struct Case {
        double speed;
        bool pitch_lock;
        double stored;
        int factor;
        double rate;
    };
    // With pitch lock the speed becomes either 0.5 or 1.0, and the playback rate stays 1.0: 0.6 is
    // stored as 0.5 with a stretch factor of 2, while 0.75 and 1.8 both become 1.0. Without the
    // lock the speed is kept and goes to the rate, so 0.6 gives factor 1 and rate 0.6.
    const Case cases[] = {
        {0.6, true, 0.5, 2, 1.0}, {0.9, true, 1.0, 1, 1.0},  {0.75, true, 1.0, 1, 1.0},
        {1.8, true, 1.0, 1, 1.0}, {0.6, false, 0.6, 1, 0.6}, {1.5, false, 1.5, 1, 1.5},
        {0.5, true, 0.5, 2, 1.0}, {1.0, false, 1.0, 1, 1.0},
    };
    Document& doc = document();
    // All cases run on one document, so each must also undo the one before. After 1.5 unlocked,
    // the locked 0.5 has to bring the rate back to 1.0, and the last case has to bring the factor
    // from 2 back to 1.
    for (const Case& c : cases) {
        doc.set_speed(c.speed, c.pitch_lock);
        EXPECT_DOUBLE_EQ(doc.get_speed(), c.stored) << c.speed << " " << c.pitch_lock;
        EXPECT_EQ(doc.settings().pitch_lock, c.pitch_lock);
        EXPECT_EQ(doc.stretch_filter().factor(), c.factor) << c.speed;
        EXPECT_DOUBLE_EQ(doc.fast_play().rate(), c.rate) << c.speed;
    }
}

TEST_F(DocumentCoreTest, LevelSettersStoreTheLevelAndWriteTheSettings) {
    // Levels are small indexes that map to filter values, and an index outside 0 to 3 is held to
    // the nearest end.
    EXPECT_EQ(level_filter_value(0), 0);
    EXPECT_EQ(level_filter_value(1), 8);
    EXPECT_EQ(level_filter_value(2), 32);
    EXPECT_EQ(level_filter_value(3), 128);
    EXPECT_EQ(level_filter_value(7), 128);  // an edited file: the nearest level
    EXPECT_EQ(level_filter_value(-2), 0);
    Document& doc = document();
    const std::string settings = path("Tamberlivoxen.xml");
    doc.set_booster(3);
    EXPECT_EQ(doc.settings().booster, 3);
    // The document is still alive here, so the file can only come from the setter, not from the
    // write at destruction.
    ASSERT_TRUE(std::filesystem::exists(settings));
    if (!find_tool("xmllint").empty()) {
        EXPECT_EQ(run_tool({"xmllint", "--xpath", "string(/Settings/Play/@Booster)", settings}).output,
                  "3\n");
    }
    doc.set_noise(1);
    doc.set_limiter(2);
    // A separate settings object reads the file back, so the values checked are those on disk and
    // not the ones the document holds in memory.
    UserSettings reread;
    reread.load(m_home.wfile("Tamberlivoxen.xml"));
    EXPECT_EQ(reread.booster, 3);
    EXPECT_EQ(reread.noise, 1);
    EXPECT_EQ(reread.limiter, 2);
}

TEST_F(DocumentCoreTest, InputAndVoiceActivationSettersKeepTheirValues) {
    Document& doc = document();
    doc.set_input(0.75);
    EXPECT_DOUBLE_EQ(doc.get_input(), 0.75);
    EXPECT_DOUBLE_EQ(doc.settings().input, 0.75);
    doc.set_input_on(false);
    EXPECT_FALSE(doc.is_input_active());
    // Switching the input off acts through the muter, which stands at the head of the recording
    // path.
    EXPECT_TRUE(doc.muter().is_muted());
    doc.set_input_on(true);
    EXPECT_TRUE(doc.is_input_active());
    doc.set_vas_on(true);
    EXPECT_TRUE(doc.is_vas_on());
    doc.set_vas_threshold(0.3);
    EXPECT_DOUBLE_EQ(doc.get_vas_threshold(), 0.3);
    EXPECT_EQ(doc.get_vas_meter(), 0.0);  // not recording
    doc.set_volume(0.4);
    EXPECT_DOUBLE_EQ(doc.get_volume(), 0.4);
    doc.set_volume(3.0);
    EXPECT_DOUBLE_EQ(doc.get_volume(), 1.0);       // the player clamps
    EXPECT_DOUBLE_EQ(doc.settings().volume, 1.0);  // and the settings keep what plays
    doc.set_volume(-0.1);
    EXPECT_DOUBLE_EQ(doc.settings().volume, 0.0);
}

TEST_F(DocumentCoreTest, LogsTheInputGainAndEveryItemPlayed) {
    // The switch goes on before the document exists, because the first log line expected below is
    // written while it is constructed.
    ASSERT_TRUE(os::registry_set_dword(L"HKEY_CURRENT_USER\\Software\\WEXA", L"Log", 1));
    write_pcm_wav("logged.wav", 800, 1, 8000);
    Document& doc = document();
    doc.set_input(0.75);
    doc.set_playlist(L"", items({wpath("logged.wav")}), 0, false);
    ASSERT_TRUE(doc.play_item(0));
    doc.stop();
    // The log is named after the running program, with .txt added to the full file name. The link
    // under /proc gives that name whatever the test binary is called.
    const std::string log = testing_support::TestHome::read(
        path(std::filesystem::read_symlink("/proc/self/exe").filename().string() + ".txt"));
    // The first set_input line, with 0.5, comes from construction, and the second from the call
    // above.
    const std::wstring expected = L"Document::set_input0.500000\nDocument::set_input0.750000\nplay item: " +
                                  wpath("logged.wav") + L"\n";
    // The log is UTF-16 little endian and starts with the byte order mark FF FE, so the comparison
    // is made on raw bytes.
    EXPECT_EQ(log, "\xFF\xFE" + device::encode_utf16le(expected));
    ASSERT_TRUE(os::registry_set_dword(L"HKEY_CURRENT_USER\\Software\\WEXA", L"Log", 0));
}

// A view that keeps every notice it is given.
class RecordingView : public Document::View {
  public:
    void notify(const ChangeNotice& notice) override { notices.push_back(notice); }
    std::vector<ChangeNotice> notices;
};

TEST_F(DocumentCoreTest, NotifyMergesTheCallersFlagsWithThePendingOnes) {
    Document& doc = document();
    // The views are not handed to the document: constructing one while the document exists is
    // enough to have it receive notices.
    RecordingView first;
    RecordingView second;
    // The first notice after construction reports everything.
    doc.notify(ChangeNotice());
    ASSERT_EQ(first.notices.size(), 1u);
    EXPECT_EQ(first.notices[0], ChangeNotice(true, true, true, true));
    EXPECT_EQ(second.notices[0], first.notices[0]);

    struct Step {
        std::function<void()> operations;
        ChangeNotice caller;
        ChangeNotice delivered;
    };
    // Each step delivers the caller's flags joined with those its operations left pending. The
    // steps share one document, so their order matters: the first delivers nothing although the
    // notice before it reported everything, which shows that delivery clears the pending flags.
    const Step steps[] = {
        {[] {}, ChangeNotice(), ChangeNotice()},
        {[&] {
             // Two operations of the same kind fold into one flag in one notice.
             doc.set_play_enabled(true);
             doc.set_record_enabled(false);
         },
         ChangeNotice(), ChangeNotice(false, false, true, false)},
        {[] {}, kSelectionChanged, kSelectionChanged},
        {[&] { doc.seek_by(1.0); }, kVolumeChanged, ChangeNotice(false, true, false, true)},
        {[&] { doc.set_volume(0.5); }, ChangeNotice(), kVolumeChanged},
        {[&] {
             // Flags from three sources meet here: the speed, the bookmark and the caller's
             // selection change.
             doc.set_speed(1.0, false);
             doc.add_bookmark();
         },
         kSelectionChanged, ChangeNotice(true, true, true, false)},
    };
    for (const Step& step : steps) {
        step.operations();
        ChangeNotice caller = step.caller;
        // The expected notices are built from flags alone, since a text set by the caller is not
        // passed on.
        caller.text = L"never delivered";
        doc.notify(caller);
        EXPECT_EQ(first.notices.back(), step.delivered);
        EXPECT_EQ(second.notices.back(), step.delivered);
    }
    // Operations only collect flags and send nothing themselves, so the count is one per notify
    // call: the first and six steps, seven in all.
    EXPECT_EQ(first.notices.size(), 1u + std::size(steps));
}

TEST_F(DocumentCoreTest, ViewsLeaveTheListWhenDestroyed) {
    Document& doc = document();
    RecordingView stays;
    {
        RecordingView goes;
        doc.notify(ChangeNotice());
        EXPECT_EQ(goes.notices.size(), 1u);
    }
    // The inner view is gone by now. Had it stayed in the list, this call would reach a destroyed
    // object.
    doc.notify(kStateChanged);
    EXPECT_EQ(stays.notices.size(), 2u);
}

using DocumentCoreDeathTest = DocumentCoreTest;

TEST_F(DocumentCoreDeathTest, ASecondDocumentEndsTheProcess) {
    // In this style the child process runs the test program afresh instead of continuing from a
    // bare fork, which would carry over only the calling thread and any locks held by others.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The first document has to exist before the death statement, as it is the second construction
    // that must end the process.
    document();
    EXPECT_DEATH(Document second, "Document is already instantiated");
}

}  // namespace
