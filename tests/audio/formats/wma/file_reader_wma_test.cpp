// The WMA reader over a media player: the platform's stand-in (which opens nothing) and a scripted
// player that shows the path a real engine would take.
#include "audio/formats/wma/file_reader_wma.h"

#include <gtest/gtest.h>

#include <set>

namespace {

// Shared between a test and its player: the test changes the answers while the reader runs and
// looks at `calls` afterwards. The player keeps only a reference, so the script must outlive the
// reader that owns the player.
struct Script {
    bool opens = true;
    bool loads = true;
    long play_state = 0;
    double position = 0.0;
    double duration = 0.0;
    std::vector<std::string> calls;
};

// Answers each query from the script and records only open, play and pause. play() and pause()
// don't alter `play_state`; a test moves it by hand.
class ScriptedPlayer : public device::MediaPlayer {
  public:
    explicit ScriptedPlayer(Script& script) : m(script) {}
    bool open(const std::wstring&) override {
        m.calls.push_back("open");
        return m.opens;
    }
    bool set_auto_start(bool) override { return true; }
    bool set_shown(device::MediaControls, bool) override { return true; }
    bool read_bit_rate(long& rate) override {
        rate = 64000;
        return true;
    }
    bool read_position(double& seconds) override {
        seconds = m.position;
        return true;
    }
    void set_position(double seconds) override { m.position = seconds; }
    bool read_duration(double& seconds) override {
        seconds = m.duration;
        return true;
    }
    bool read_load_done(bool& done) override {
        // Never reports that loading is done, so a successful open has to rest on the load state
        // below.
        done = false;
        return true;
    }
    bool read_play_state(long& state) override {
        state = m.play_state;
        return true;
    }
    bool read_load_state(long& state) override {
        // With 4 the reader opens; with 1 it keeps waiting until its time runs out.
        state = m.loads ? 4 : 1;
        return true;
    }
    void pause() override { m.calls.push_back("pause"); }
    void play() override { m.calls.push_back("play"); }
    bool stop() override { return true; }

  private:
    Script& m;
};

std::unique_ptr<device::MediaPlayer> player(Script& script) {
    return std::make_unique<ScriptedPlayer>(script);
}

TEST(FileReaderWMATest, ThePlatformPlayerOpensNoFile) {
    audio::FileReaderWMA reader(L"/nowhere/song.wma");
    EXPECT_FALSE(reader.is_open());
    EXPECT_TRUE(reader.get_data(1000).empty());
    EXPECT_FALSE(reader.push_units(1000));
    EXPECT_FALSE(reader.push_seconds(1.0));
}

TEST(FileReaderWMATest, PlaysThroughAPlayerUntilThePlayStateFallsToStopped) {
    Script script;
    script.duration = 61.5;
    audio::FileReaderWMA reader(L"/music/song.wma", player(script));
    ASSERT_TRUE(reader.is_open());
    // The reader's units are milliseconds while the player works in seconds, so 61.5 becomes
    // 61500.
    EXPECT_EQ(reader.get_length(), 61500);
    EXPECT_EQ(reader.seconds_to_units(61.5), 61500);
    EXPECT_DOUBLE_EQ(reader.units_to_seconds(61500), 61.5);
    EXPECT_EQ(reader.get_bitrate(), 64000);
    EXPECT_TRUE(reader.set_paused(false));
    EXPECT_FALSE(reader.is_paused());
    // The end is recognised by a fall from playing to 0, so the state must first leave its initial
    // 0.
    script.play_state = 2;
    script.position = 10.25;
    EXPECT_EQ(reader.get_position(), 10250);
    reader.set_position(30000);
    EXPECT_DOUBLE_EQ(script.position, 30.0);
    EXPECT_TRUE(reader.set_paused(true));
    EXPECT_TRUE(reader.is_paused());
    EXPECT_EQ(script.calls, (std::vector<std::string>{"open", "play", "pause"}));
    EXPECT_FALSE(reader.is_finished());
    script.play_state = 0;  // ran out
    // The script's position is still 30.0, so this value comes from the length: once play has run
    // out, the reader reports the end.
    EXPECT_EQ(reader.get_position(), 61500);
    EXPECT_TRUE(reader.is_finished());
}

TEST(FileReaderWMATest, OnlyOneReaderPlaysAtATime) {
    Script first_script, second_script;
    audio::FileReaderWMA first(L"/a.wma", player(first_script));
    EXPECT_TRUE(first.is_open());
    {
        // The first reader is still alive and holds the only place. The second is turned away
        // before its player is even asked to open, which the empty call list shows.
        audio::FileReaderWMA second(L"/b.wma", player(second_script));
        EXPECT_FALSE(second.is_open());
        EXPECT_TRUE(second_script.calls.empty());
    }
}

TEST(FileReaderWMATest, APlayerThatNeverLoadsDoesNotHangTheOpen) {
    Script refused, stuck;
    refused.opens = false;
    stuck.loads = false;
    // Each reader is a temporary that is gone at the end of its statement, so it can't keep the
    // next one from opening and hide the real reason. The 250 below limits how long the stuck
    // player is waited for.
    EXPECT_FALSE(audio::FileReaderWMA(L"/a.wma", player(refused)).is_open());
    EXPECT_FALSE(audio::FileReaderWMA(L"/a.wma", player(stuck), 250).is_open());
    EXPECT_FALSE(audio::FileReaderWMA(L"/a.wma", nullptr).is_open());
}

TEST(FileReaderWMATest, HiddenWindowsTakeFourRowsInTurn) {
    std::vector<int> tops;
    // Two full rounds are taken. The turn is shared by all readers, so the test doesn't assume
    // which row comes first, only that the order repeats.
    for (int i = 0; i < 8; ++i) {
        tops.push_back(audio::FileReaderWMA::next_placement().top);
    }
    EXPECT_EQ(std::set<int>(tops.begin(), tops.end()), (std::set<int>{26, 76, 126, 176}));
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(tops[i], tops[i + 4]);
        // Adding 200 keeps the step from the last row to the first positive: 26 - 176 + 200 = 50,
        // the same as between neighbours.
        EXPECT_EQ((tops[i + 1] - tops[i] + 200) % 200, 50);
    }
}

}  // namespace
